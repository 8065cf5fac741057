/*
 * Builds the settings report from the site's unit records and each unit's definition list over its
 * image, and renders it as text lines in report order.
 */
#include "units/SettingsReport.h"

#include "site/ADFList.h"
#include "site/ConfigBlock.h"
#include "site/SiteExt.h"
#include "site/Unit.h"

namespace Quorvel1 {

namespace {

// Invalid settings are left out, a setting of state 0 shows "---", and Definition stays empty when
// the unit has no config block.
TSettingsReportUnit reportUnit(TSiteExt& site, const TUnit& unit)
{
    TSettingsReportUnit entry;
    entry.Number = unit.Number;
    entry.Application = unit.AppIdText();
    entry.Program = unit.ProgramNameText();
    if (const TConfigBlock* config = site.ConfigBlock(unit.Number))
        entry.Definition = config->AdfName();
    const TADFList* settings = site.DefinitionList(unit.Number);
    for (int i = 0; settings && i < settings->Count(); ++i) {
        const TADFBase& setting = settings->Item(i);
        if (!setting.IsValid())
            continue;
        TSettingsReportRow row;
        row.Name = setting.Name();
        row.Description = setting.Description();
        row.Value = setting.State() == 0 ? QStringLiteral("---") : setting.ValueText();
        entry.Rows.push_back(row);
    }
    return entry;
}

} // namespace

TSettingsReport BuildSettingsReport(TSiteExt& site, const QString& sitePath, int unit, const QDateTime& made)
{
    TSettingsReport report;
    report.SitePath = sitePath;
    report.SiteDescription = site.DescriptionText();
    report.Made = made;
    // Every unit number from first to last is tried; any negative unit takes all, and numbers the
    // site has no record for are left out.
    for (int number = FirstUnitNumber; number <= LastUnitNumber; ++number) {
        if (unit >= 0 && number != unit)
            continue;
        if (const TUnit* record = site.UnitByNumber(number))
            report.Units.push_back(reportUnit(site, *record));
    }
    return report;
}

QStringList SettingsReportLines(const TSettingsReport& report)
{
    QStringList lines;
    lines << QStringLiteral("Unit settings") << QStringLiteral("Site: %1  %2").arg(report.SiteDescription, report.SitePath)
          << QStringLiteral("Made: %1").arg(report.Made.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    for (const TSettingsReportUnit& unit : report.Units) {
        lines << QStringLiteral("Unit %1  Application %2  Program %3").arg(unit.Number).arg(unit.Application, unit.Program);
        // A unit with no valid setting gets one line in its place, naming its definition when
        // there is one.
        if (unit.Rows.empty())
            lines << QStringLiteral("No named settings%1")
                         .arg(unit.Definition.isEmpty() ? QString() : QStringLiteral(" (definition %1)").arg(unit.Definition));
        for (const TSettingsReportRow& row : unit.Rows)
            lines << QStringLiteral("%1\t%2\t%3").arg(row.Name, row.Description, row.Value);
    }
    return lines;
}

} // namespace Quorvel1
