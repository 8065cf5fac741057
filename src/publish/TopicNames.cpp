/*
 * Builds every topic from the base and the site word joined by "/", and parses the one topic that
 * carries commands back into a unit number. Names become words by a mapping of each character;
 * only device words are numbered, and only to keep them apart.
 */
#include "publish/TopicNames.h"

#include <QFileInfo>
#include <QSet>

namespace Quorvel1 {

namespace {

// Shared by the state, result, set and filter topics, so the prefix and suffix that
// ClearAlarmsUnit checks match what the builders make.
const QString UnitLevel = QStringLiteral("/unit/");
const QString ClearAlarmsLevel = QStringLiteral("/clear_alarms");
const QString SetLevel = QStringLiteral("/set");

} // namespace

QString TopicWord(const QString& name)
{
    QString word;
    word.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool letterOrDigit = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        // "Tank 1-A" becomes "tank_1_a"; a non-ASCII letter such as "é" also becomes "_".
        word += letterOrDigit ? c.toLower() : QLatin1Char('_');
    }
    return word;
}

QString SiteTopicWord(const QString& siteFileName)
{
    const QString base = QFileInfo(siteFileName).completeBaseName();
    // The folder and only the last extension are dropped: "plant.v2.site" gives "plant_v2".
    return base.isEmpty() ? QStringLiteral("untitled") : TopicWord(base);
}

QStringList DeviceTopicWords(const QStringList& names)
{
    QStringList words;
    QSet<QString> taken;
    for (const QString& name : names) {
        QString word = name.trimmed().isEmpty() ? QStringLiteral("device") : TopicWord(name.trimmed());
        // Numbering starts at 2 and skips words already taken: the names "a", "a_2", "a" give "a",
        // "a_2", "a_3".
        if (taken.contains(word)) {
            int n = 2;
            while (taken.contains(word + QLatin1Char('_') + QString::number(n)))
                ++n;
            word += QLatin1Char('_') + QString::number(n);
        }
        taken.insert(word);
        words.append(word);
    }
    return words;
}

TTopicNames::TTopicNames(QString base, QString siteWord) : base_(std::move(base)), site_(std::move(siteWord)) {}

QString TTopicNames::SiteRoot() const
{
    return base_ + QLatin1Char('/') + site_;
}

QString TTopicNames::Status() const
{
    return SiteRoot() + QStringLiteral("/status");
}

QString TTopicNames::UnitState(int unit) const
{
    return SiteRoot() + UnitLevel + QString::number(unit) + QStringLiteral("/state");
}

QString TTopicNames::Device(const QString& deviceWord) const
{
    return SiteRoot() + QStringLiteral("/device/") + deviceWord;
}

QString TTopicNames::ClearAlarmsResult(int unit) const
{
    return SiteRoot() + UnitLevel + QString::number(unit) + ClearAlarmsLevel;
}

QString TTopicNames::ClearAlarmsSet(int unit) const
{
    return ClearAlarmsResult(unit) + SetLevel;
}

QString TTopicNames::ClearAlarmsFilter() const
{
    // "+" is MQTT's single-level wildcard, so non-numeric unit levels also arrive, and
    // ClearAlarmsUnit turns them away.
    return SiteRoot() + UnitLevel + QLatin1Char('+') + ClearAlarmsLevel + SetLevel;
}

std::optional<int> TTopicNames::ClearAlarmsUnit(const QString& topic) const
{
    const QString prefix = SiteRoot() + UnitLevel;
    const QString suffix = ClearAlarmsLevel + SetLevel;
    if (!topic.startsWith(prefix) || !topic.endsWith(suffix))
        return std::nullopt;
    // The text between prefix and suffix: for ".../unit/12/clear_alarms/set" this is "12".
    const QString number = topic.mid(prefix.size(), topic.size() - prefix.size() - suffix.size());
    bool ok = false;
    const int unit = number.toInt(&ok);
    // Only the plain decimal spelling: "07" or "+7" would be a second
    // topic for the same unit.
    if (!ok || number != QString::number(unit))
        return std::nullopt;
    return unit;
}

} // namespace Quorvel1
