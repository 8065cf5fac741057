/*
 * Turns a site run's report into key=value lines and back. The first line is a fixed marker,
 * followed by fixed keys, one line per unit for alarms and trips, optional logger lines, and one
 * line per error. Parse rejects text without the marker or a result line, rejects malformed lines
 * and bad numbers, and ignores unknown keys. Helpers pick the messages out of an error log's text
 * and turn a logger fill into the ring's length in hours.
 */
#include "fleet/SiteReport.h"

#include "base/CommaText.h"

#include <QList>

namespace Quorvel1 {

namespace {

const QByteArray MagicLine = "quorvel-site-report=1";
const QString ErrorSuffix = QStringLiteral(": Quorvel Error");

// Writes one line per unit in ascending unit order, for example "alarms.3=" followed by the unit's
// names joined as comma text.
void PutNames(QByteArray& out, const char* kind, const TUnitNames& names)
{
    for (const auto& [unit, list] : names)
        out += QByteArray(kind) + '.' + QByteArray::number(unit) + '=' + JoinCommaText(list).toUtf8() + '\n';
}

// Values are one line each: a message's line breaks become blanks.
QByteArray OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.toUtf8();
}

} // namespace

QByteArray TSiteReport::Serialise() const
{
    QByteArray out = MagicLine + '\n';
    // Parse treats every result other than "ok" as failed.
    out += "result=" + QByteArray(Succeeded ? "ok" : "failed") + '\n';
    out += "log=" + OneLine(LogFile) + '\n';
    out += "entries=" + QByteArray::number(Entries) + '\n';
    out += "alarms_collected=" + QByteArray(AlarmsCollected ? "1" : "0") + '\n';
    PutNames(out, "alarms", Alarms);
    PutNames(out, "trips", Trips);
    if (Logger) {
        out += "logger_entries=" + QByteArray::number(Logger->Entries) + '\n';
        out += "logger_level=" + QByteArray::number(Logger->LevelPercent) + '\n';
        out += "logger_interval=" + QByteArray::number(Logger->IntervalS) + '\n';
    }
    for (const QString& error : Errors)
        out += "error=" + OneLine(error) + '\n';
    return out;
}

std::optional<TSiteReport> TSiteReport::Parse(const QByteArray& text)
{
    // Blank lines are skipped, including the empty piece left after the final newline.
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front() != MagicLine)
        return std::nullopt;
    TSiteReport report;
    bool sawResult = false;
    TLoggerFill fill;
    bool sawLogger = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf('=');
        // A line with no '=', or one that starts with '=', means the text is not a report.
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        bool ok = true;
        if (key == "result") {
            report.Succeeded = value == QLatin1String("ok");
            sawResult = true;
        } else if (key == "log") {
            report.LogFile = value;
        } else if (key == "entries") {
            report.Entries = value.toInt(&ok);
        } else if (key == "alarms_collected") {
            report.AlarmsCollected = value == QLatin1String("1");
        } else if (key.startsWith("alarms.") || key.startsWith("trips.")) {
            const bool alarms = key.startsWith("alarms.");
            // The unit is the key's tail after "alarms." (7 characters) or "trips." (6); for
            // example, "trips.12" gives unit 12.
            const int unit = key.mid(alarms ? 7 : 6).toInt(&ok);
            (alarms ? report.Alarms : report.Trips)[unit] = SplitCommaText(value);
        } else if (key == "logger_entries") {
            fill.Entries = value.toInt(&ok);
            // Only logger_entries marks the fill as present. Level and interval lines without it
            // are dropped.
            sawLogger = true;
        } else if (key == "logger_level") {
            fill.LevelPercent = value.toInt(&ok);
        } else if (key == "logger_interval") {
            fill.IntervalS = value.toInt(&ok);
        } else if (key == "error") {
            report.Errors.append(value);
        }
        if (!ok)
            return std::nullopt;
    }
    // Without a result line the text is not a whole report.
    if (!sawResult)
        return std::nullopt;
    if (sawLogger)
        report.Logger = fill;
    return report;
}

QStringList ErrorLogMessages(const QString& text)
{
    QStringList messages;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The suffix is cut off the line, so "Timeout: Quorvel Error" yields "Timeout".
        if (line.endsWith(ErrorSuffix))
            messages.append(line.left(line.size() - ErrorSuffix.size()));
    }
    return messages;
}

std::optional<double> LoggerRingHours(const TLoggerFill& fill)
{
    // For example, 500 entries filling 25% means a ring of 2000 entries. At a 60 s interval that
    // is 2000 × 60 / 3600 ≈ 33.3 hours.
    if (fill.Entries <= 0 || fill.LevelPercent <= 0 || fill.IntervalS <= 0)
        return std::nullopt;
    const double ringEntries = double(fill.Entries) * 100.0 / double(fill.LevelPercent);
    return ringEntries * fill.IntervalS / 3600.0;
}

} // namespace Quorvel1
