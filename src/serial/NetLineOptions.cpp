#include "serial/NetLineOptions.h"

#include <QStringList>

namespace Pelk {

TNetSlackParse ParseNetSlack(const QString& text)
{
    TNetSlackParse parsed;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return parsed;
    const QStringList parts = trimmed.split(QLatin1Char(','));
    int values[2] = {};
    bool good = parts.size() == 2;
    for (int i = 0; good && i < 2; ++i) {
        const QString part = parts[i].trimmed();
        bool digits = !part.isEmpty() && part.size() <= 5;
        for (const QChar c : part)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        values[i] = digits ? part.toInt() : -1;
        good = values[i] >= 0 && values[i] <= MaxNetSlackMs;
    }
    if (!good) {
        parsed.Error = QStringLiteral("Invalid network slack \"%1\": two numbers of milliseconds from 0 to %2 "
                                      "are needed (RESPONSE,INTERBYTE)")
                           .arg(trimmed)
                           .arg(MaxNetSlackMs);
        return parsed;
    }
    parsed.Options.ResponseSlack = std::chrono::milliseconds(values[0]);
    parsed.Options.InterByteSlack = std::chrono::milliseconds(values[1]);
    return parsed;
}

} // namespace Pelk
