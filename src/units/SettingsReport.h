#pragma once
// The settings report: every named setting of a unit, or of every unit of
// the site, with its value, under the site, the unit, its application and
// program and the date: the commissioning record a technician leaves
// behind. Built from the units' images as they stand (read from the units
// while online, else as saved beside the site), so it needs no line.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace Quorvel1 {

class TSiteExt;

struct TSettingsReportRow {
    QString Name;
    QString Description;
    QString Value; // "---" when the image holds no value
};

struct TSettingsReportUnit {
    int Number = 0;
    QString Application; // "012-005"
    QString Program;
    QString Definition; // the definition file's name; empty without one
    std::vector<TSettingsReportRow> Rows;
};

struct TSettingsReport {
    QString SitePath;
    QString SiteDescription;
    QDateTime Made;
    std::vector<TSettingsReportUnit> Units;
};

// The report of unit `unit`, or of every unit of the site when it is -1.
// Units without settings are listed with none.
TSettingsReport BuildSettingsReport(TSiteExt& site, const QString& sitePath, int unit, const QDateTime& made);

// The report as text lines (the PDF's content, in order), for a reader
// without the PDF and for the tests.
QStringList SettingsReportLines(const TSettingsReport& report);

} // namespace Quorvel1
