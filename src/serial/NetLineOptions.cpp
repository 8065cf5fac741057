/*
 * Reads a site's network slack text into line options. The text holds two or three comma-separated
 * millisecond values, each checked against its own range, and any fault gives one message quoting
 * the whole text.
 */
#include "serial/NetLineOptions.h"

#include <QStringList>

namespace Pelk {

TNetSlackParse ParseNetSlack(const QString& text)
{
    TNetSlackParse parsed;
    const QString trimmed = text.trimmed();
    // Blank text returns the defaults with no error.
    if (trimmed.isEmpty())
        return parsed;
    const QStringList parts = trimmed.split(QLatin1Char(','));
    int values[3] = {};
    bool good = parts.size() == 2 || parts.size() == 3;
    for (int i = 0; good && i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        // At most six ASCII digits, so toInt cannot overflow; anything else becomes -1 and fails
        // the range test.
        bool digits = !part.isEmpty() && part.size() <= 6;
        for (const QChar c : part)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        values[i] = digits ? part.toInt() : -1;
        // The first two values are slack up to MaxNetSlackMs; the third is the connect time-out,
        // so "800,200,50" fails because 50 is below MinConnectTimeoutMs.
        good = i < 2 ? values[i] >= 0 && values[i] <= MaxNetSlackMs
                     : values[i] >= MinConnectTimeoutMs && values[i] <= MaxConnectTimeoutMs;
    }
    if (!good) {
        parsed.Error = QStringLiteral("Invalid network slack \"%1\": RESPONSE,INTERBYTE in milliseconds from 0 "
                                      "to %2, then optionally CONNECT from %3 to %4")
                           .arg(trimmed)
                           .arg(MaxNetSlackMs)
                           .arg(MinConnectTimeoutMs)
                           .arg(MaxConnectTimeoutMs);
        return parsed;
    }
    parsed.Options.ResponseSlack = std::chrono::milliseconds(values[0]);
    parsed.Options.InterByteSlack = std::chrono::milliseconds(values[1]);
    // With only two parts, ConnectTimeout keeps its default.
    if (parts.size() == 3)
        parsed.Options.ConnectTimeout = std::chrono::milliseconds(values[2]);
    return parsed;
}

} // namespace Pelk
