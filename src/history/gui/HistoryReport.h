#pragma once
// The food-safety report of a site's history as a PDF file (A4): a header
// naming the site, the period and when the report was made; for each device
// its limits and, per day, its minimum, mean and maximum and the time out of
// range; the devices' trends; each excursion beyond the limits (start, end,
// the value furthest out) with empty columns for the corrective action and
// the initials of who took it; and the gaps in the record. Needs a
// QGuiApplication (the "offscreen" platform will do).
#include "logger/LogPointReducer.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace Quorvel1 {

class TLogTable;

struct THistoryReportHeader {
    QString Site;       // the site's description
    QString SiteFile;
    QString Period;     // "2026-03-01 to 2026-04-01 (the site's clock)"
    QDateTime MadeAt;
};

// `limits` has one entry per column of `table`. False, with `error` saying
// why, when the file cannot be written.
bool WriteHistoryReportPdf(const TLogTable& table, const std::vector<TLogLimits>& limits,
                           const THistoryReportHeader& header, const QString& path, QString& error);

} // namespace Quorvel1
