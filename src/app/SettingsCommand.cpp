/*
 * Parses the words after the program's name for "settings report". Only the first mistake is kept
 * in Error, but parsing goes on, so the result still carries whatever was read. The caller checks
 * Error before using the fields.
 */
#include "app/SettingsCommand.h"

#include "site/SiteExt.h"

namespace Quorvel1 {

bool IsSettingsCommand(const QStringList& arguments)
{
    return arguments.value(0) == QLatin1String("settings");
}

TSettingsCommandLine ParseSettingsCommand(const QStringList& arguments)
{
    TSettingsCommandLine line;
    // Later mistakes are dropped, so the message names the first one the user made.
    const auto fail = [&line](const QString& error) {
        if (line.Error.isEmpty())
            line.Error = error;
    };
    if (arguments.value(1) != QLatin1String("report")) {
        fail(QStringLiteral("settings knows one command: report"));
        return line;
    }
    // Starts past "settings report". Each option takes the next word as its value, whatever that
    // word is.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--unit")) {
            bool number = false;
            // A missing or non-numeric value leaves number false and gives the error; Unit is
            // still set, so only Error tells whether it holds.
            const int unit = hasValue ? arguments.at(i + 1).toInt(&number) : 0;
            if (!number || unit < FirstUnitNumber || unit > LastUnitNumber)
                fail(QStringLiteral("--unit takes a unit number from %1 to %2").arg(FirstUnitNumber).arg(LastUnitNumber));
            line.Unit = unit;
            // The value is skipped even when it is bad. "--unit --output f.pdf" fails on
            // "--output" as a number, and "f.pdf" then becomes the site path.
            ++i;
        } else if (argument == QLatin1String("--output")) {
            if (!hasValue || arguments.at(i + 1).isEmpty())
                fail(QStringLiteral("--output needs a file name"));
            else
                line.Output = arguments.at(i + 1);
            ++i;
        } else if (argument.startsWith(QLatin1String("--"))) {
            fail(QStringLiteral("unknown option %1").arg(argument));
        } else if (line.SitePath.isEmpty()) {
            line.SitePath = argument;
        } else {
            fail(QStringLiteral("one site file only: %1").arg(argument));
        }
    }
    // Checked after the loop, so a mistake found earlier still wins.
    if (line.SitePath.isEmpty())
        fail(QStringLiteral("settings report needs a site file"));
    if (line.Output.isEmpty())
        fail(QStringLiteral("settings report needs --output FILE.pdf"));
    return line;
}

QString SettingsCommandUsage(const QString& programName)
{
    return QStringLiteral("usage: %1 settings report SITE.ste [--unit N] --output FILE.pdf\n"
                          "  every named setting of the site's units (or of unit N) with its value, from the\n"
                          "  units' images saved beside the site\n")
        .arg(programName);
}

} // namespace Quorvel1
