#pragma once
// The publisher's topic names. A site and a device appear in topics by a
// word made from their names: lower case, every character but an ASCII
// letter or digit turned into "_" (so the word is also a valid Home
// Assistant object id).
#include <QString>
#include <QStringList>

#include <optional>

namespace Quorvel1 {

QString TopicWord(const QString& name);
// The word of a site file: its name without folder and extension;
// "untitled" for a site that has no file yet.
QString SiteTopicWord(const QString& siteFileName);
// The words of the devices' names, in order. Two devices whose names make
// the same word would share a topic: the later ones get "_2", "_3", ...;
// an empty name becomes "device".
QStringList DeviceTopicWords(const QStringList& names);

class TTopicNames {
public:
    TTopicNames(QString base, QString siteWord);

    const QString& Base() const { return base_; }
    const QString& SiteWord() const { return site_; }
    // <base>/<site>
    QString SiteRoot() const;
    QString Status() const;
    QString UnitState(int unit) const;
    QString Device(const QString& deviceWord) const;
    QString ClearAlarmsSet(int unit) const;
    QString ClearAlarmsResult(int unit) const;
    // The subscription that takes every unit's clear_alarms/set.
    QString ClearAlarmsFilter() const;
    // The unit of a clear_alarms/set topic; empty for any other topic.
    std::optional<int> ClearAlarmsUnit(const QString& topic) const;

private:
    QString base_;
    QString site_;
};

} // namespace Quorvel1
