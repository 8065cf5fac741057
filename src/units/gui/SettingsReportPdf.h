#pragma once
// The settings report as a PDF file: a title block with the site, the units
// and the date, then per unit a heading (number, application, program) and
// a table of its settings (name, description, value), on as many A4 pages
// as it takes. Drawn with QPdfWriter and QPainter, no widget: a
// QGuiApplication on the "offscreen" platform will do.
#include "units/SettingsReport.h"

namespace Quorvel1 {

// False, with `error` saying why, when the file cannot be written.
bool WriteSettingsReportPdf(const TSettingsReport& report, const QString& path, QString& error);

} // namespace Quorvel1
