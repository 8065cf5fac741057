#pragma once
// Publishes one connected site to an MQTT broker: the site's status, every
// unit's state and every logged device's reading, and (when on) Home
// Assistant discovery. It only watches the model: the standing jobs tell it
// when they have refreshed the site (it is one of their views), and it sends
// the topics whose payload changed; every topic again every RefreshS while
// the jobs keep the site fresh, so that Home Assistant's expiry shows a site
// that stopped answering.
//
// With AcceptCommands, "<base>/<site>/unit/<n>/clear_alarms/set" with the
// payload "1" clears unit n's alarms through the hook, once per message, and
// the result goes to ".../clear_alarms". Retained command messages (left on
// the broker by someone) are ignored: they would clear the alarms at every
// connection.
//
// A broker that cannot be reached or refuses the login is reported once
// through the hook; the publisher keeps trying in the background.
#include "publish/HaDiscovery.h"
#include "publish/MqttClient.h"
#include "publish/PublishSettings.h"
#include "publish/SiteSnapshot.h"
#include "publish/TopicNames.h"
#include "units/UnitJobViews.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

class QTimer;

namespace Quorvel1 {

class TSiteExt;

class TSitePublisher : public QObject, public TUnitJobViews {
    Q_OBJECT
public:
    static constexpr int RefreshS = 60;
    static constexpr int ExpireAfterS = 3 * RefreshS + 30;

    struct THooks {
        // The logger's current readings; empty while there are none.
        std::function<std::span<const std::uint16_t>()> Readings;
        // Clears the unit's alarms; true when the command went through.
        std::function<bool(int unit)> ClearAlarms;
        // Shows or logs a failure.
        std::function<void(const QString& message)> ReportError;
        // The time stamped on the payloads.
        std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // Null with `error` saying why when the options cannot be used (a bad
    // broker URL, an unreadable password file).
    static std::unique_ptr<TSitePublisher> Make(const TPublishOptions& options, const TSiteExt& site,
                                                const QString& siteWord, THooks hooks, QString& error);

    TSitePublisher(const TPublishOptions& options, TMqttConnection connection, const TSiteExt& site,
                   const QString& siteWord, THooks hooks);
    ~TSitePublisher() override;

    // Connects, and sends the whole site once connected.
    void Start();
    // Sends what changed since the last send; everything with `all`.
    void Refresh(bool all = false);
    // After a scan: discovery again (units may have come or gone) and
    // every state.
    void Rediscover();
    // The end: the status becomes "offline", and the client waits up to
    // `ms` for the broker to take everything before it says goodbye.
    // False when not everything reached the broker.
    bool Finish(int ms);

    TMqttClient& Client() { return *client_; }
    const TTopicNames& Topics() const { return topics_; }

    // The standing jobs' news.
    void UpdateUnit(int number) override;
    void UpdateStatus(int number) override;
    void UpdateReadings() override;

private:
    void Connected();
    void Failed(const QString& message);
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);
    void SendDiscovery(const TSiteSnapshot& snapshot);
    void CommandArrived(const QString& topic, const QByteArray& payload);
    void RunCommands();
    void PeriodicRefresh();
    void ScheduleRefresh();
    void ReportPending();
    std::vector<std::uint16_t> ModelWords(std::span<const std::uint16_t> readings) const;

    TPublishOptions options_;
    const TSiteExt& site_;
    TTopicNames topics_;
    THooks hooks_;
    std::unique_ptr<TMqttClient> client_;
    QTimer* refresh_ = nullptr;

    std::map<int, TUnitState> sentUnits_;
    std::map<QString, TDeviceState> sentDevices_;
    QSet<QString> discoveryTopics_;
    QString discoveryKey_; // of the snapshot discovery was last sent for
    std::vector<std::uint16_t> modelWords_; // of the last snapshot
    bool fresh_ = false;    // the jobs refreshed the site since the last periodic send
    bool reported_ = false; // a failure was reported
    QString pendingReport_; // reported when the event loop is next free
    std::deque<int> commands_;
    bool runningCommand_ = false;
    bool refreshScheduled_ = false;
};

} // namespace Quorvel1
