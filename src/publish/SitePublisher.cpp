#include "publish/SitePublisher.h"

#include "publish/PublishPayloads.h"
#include "site/SiteExt.h"

#include <QPointer>
#include <QSysInfo>
#include <QTimer>

namespace Quorvel1 {

namespace {

const QByteArray CommandPayload = QByteArrayLiteral("1");

QString DefaultClientId(const QString& siteWord)
{
    return QStringLiteral("quorvel-%1-%2").arg(TopicWord(QSysInfo::machineHostName()), siteWord);
}

} // namespace

std::unique_ptr<TSitePublisher> TSitePublisher::Make(const TPublishOptions& options, const TSiteExt& site,
                                                     const QString& siteWord, THooks hooks, QString& error)
{
    error = options.Problem();
    if (!error.isEmpty())
        return nullptr;
    const auto url = ParseBrokerUrl(options.Broker, &error);
    if (!url)
        return nullptr;
    TMqttConnection connection;
    connection.Url = *url;
    connection.ClientId = options.ClientId.trimmed().isEmpty() ? DefaultClientId(siteWord) : options.ClientId.trimmed();
    connection.User = options.User;
    if (!options.User.isEmpty() && !ReadPasswordFile(options.PasswordFile, connection.Password, error))
        return nullptr;
    connection.CAFile = options.CAFile.trimmed();
    connection.CheckHostName = options.CheckHostName;
    return std::make_unique<TSitePublisher>(options, std::move(connection), site, siteWord, std::move(hooks));
}

TSitePublisher::TSitePublisher(const TPublishOptions& options, TMqttConnection connection, const TSiteExt& site,
                               const QString& siteWord, THooks hooks)
    : options_(options), site_(site), topics_(options.BaseTopic.trimmed(), siteWord), hooks_(std::move(hooks))
{
    connection.WillTopic = topics_.Status();
    connection.WillPayload = OfflinePayload;
    client_ = std::make_unique<TMqttClient>(std::move(connection));
    connect(client_.get(), &TMqttClient::Connected, this, &TSitePublisher::Connected);
    connect(client_.get(), &TMqttClient::Failed, this, &TSitePublisher::Failed);
    connect(client_.get(), &TMqttClient::MessageArrived, this, &TSitePublisher::MessageArrived);
    if (options_.Discovery)
        client_->Subscribe(HaStatusTopic, TMqttClient::Qos);
    // At most once: a command delivered twice would clear twice.
    if (options_.AcceptCommands)
        client_->Subscribe(topics_.ClearAlarmsFilter(), 0);
    refresh_ = new QTimer(this);
    refresh_->setInterval(RefreshS * 1000);
    connect(refresh_, &QTimer::timeout, this, &TSitePublisher::PeriodicRefresh);
}

TSitePublisher::~TSitePublisher() = default;

void TSitePublisher::Start()
{
    client_->Retain(topics_.Status(), OnlinePayload);
    Refresh(true);
    refresh_->start();
    client_->Start();
}

// What a snapshot is made of, as plain numbers: when none of them changed,
// nothing a subscriber sees can have, and the snapshot is not made. The
// readings job steps many times a second on a fast line; most steps bring
// the same words.
std::vector<std::uint16_t> TSitePublisher::ModelWords(std::span<const std::uint16_t> readings) const
{
    std::vector<std::uint16_t> words(readings.begin(), readings.end());
    words.push_back(0xFFFF); // the readings' end
    for (int n = FirstUnitNumber; n <= LastUnitNumber; ++n) {
        words.push_back(site_.UnitByNumber(n) ? 1 : 0);
        words.push_back(site_.AlarmWord(n));
        words.push_back(site_.TripWord(n));
    }
    for (const auto& device : site_.Devices)
        words.push_back(std::uint16_t(device->LoggerIndex));
    return words;
}

void TSitePublisher::Refresh(bool all)
{
    const std::span<const std::uint16_t> readings =
        hooks_.Readings ? hooks_.Readings() : std::span<const std::uint16_t>();
    std::vector<std::uint16_t> words = ModelWords(readings);
    if (!all && words == modelWords_)
        return;
    modelWords_ = std::move(words);
    const TSiteSnapshot snapshot = SnapshotOf(site_, readings);
    const QDateTime now = hooks_.Now();

    std::map<int, TUnitState> units;
    for (const TUnitState& unit : snapshot.Units) {
        const auto sent = sentUnits_.find(unit.Number);
        if (all || sent == sentUnits_.end() || !(sent->second == unit))
            client_->Retain(topics_.UnitState(unit.Number), UnitStatePayload(unit, now));
        units.emplace(unit.Number, unit);
    }
    // A unit gone since (a new scan): its retained state is removed.
    for (const auto& [number, unit] : sentUnits_) {
        if (!units.contains(number))
            client_->Retain(topics_.UnitState(number), QByteArray());
    }
    sentUnits_ = std::move(units);

    // While the logger gives no readings the devices keep their last state.
    if (!snapshot.Devices.empty()) {
        std::map<QString, TDeviceState> devices;
        for (const TDeviceState& device : snapshot.Devices) {
            const auto sent = sentDevices_.find(device.Word);
            if (all || sent == sentDevices_.end() || !(sent->second == device))
                client_->Retain(topics_.Device(device.Word), DeviceStatePayload(device, now));
            devices.emplace(device.Word, device);
        }
        for (const auto& [word, device] : sentDevices_) {
            if (!devices.contains(word))
                client_->Retain(topics_.Device(word), QByteArray());
        }
        sentDevices_ = std::move(devices);
    }

    // Devices join once the logger gives readings; units come and go with a
    // scan: the entities follow.
    if (options_.Discovery && (all || DiscoveryKey(snapshot) != discoveryKey_))
        SendDiscovery(snapshot);
}

void TSitePublisher::SendDiscovery(const TSiteSnapshot& snapshot)
{
    QSet<QString> topics;
    for (const TRetainedMessage& message : DiscoveryMessages(topics_, snapshot, ExpireAfterS)) {
        client_->Retain(message.Topic, message.Payload);
        topics.insert(message.Topic);
    }
    // An empty retained config removes the entity from Home Assistant.
    for (const QString& old : std::as_const(discoveryTopics_)) {
        if (!topics.contains(old))
            client_->Retain(old, QByteArray());
    }
    discoveryTopics_ = topics;
    discoveryKey_ = DiscoveryKey(snapshot);
}

void TSitePublisher::Rediscover()
{
    Refresh(true);
}

bool TSitePublisher::Finish(int ms)
{
    refresh_->stop();
    client_->Retain(topics_.Status(), OfflinePayload);
    const bool flushed = client_->Flush(ms);
    client_->Stop();
    ReportPending();
    return flushed;
}

void TSitePublisher::UpdateUnit(int)
{
    fresh_ = true;
}

void TSitePublisher::UpdateStatus(int)
{
    ScheduleRefresh();
}

void TSitePublisher::UpdateReadings()
{
    ScheduleRefresh();
}

// An alarm table step brings 31 updates at once: one refresh serves them
// all, when the UI thread is next free.
void TSitePublisher::ScheduleRefresh()
{
    fresh_ = true;
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        Refresh();
    });
}

// Only a site the jobs still refresh is sent again: a silent one expires.
void TSitePublisher::PeriodicRefresh()
{
    if (!fresh_)
        return;
    fresh_ = false;
    Refresh(true);
}

void TSitePublisher::Connected()
{
    reported_ = false;
}

void TSitePublisher::Failed(const QString& message)
{
    if (reported_)
        return;
    reported_ = true;
    // Later, from the event loop: a box must not open inside the command
    // that started the publisher.
    pendingReport_ = message;
    QTimer::singleShot(0, this, &TSitePublisher::ReportPending);
}

void TSitePublisher::ReportPending()
{
    if (pendingReport_.isEmpty())
        return;
    const QString message = pendingReport_;
    pendingReport_.clear();
    if (hooks_.ReportError)
        hooks_.ReportError(message);
}

void TSitePublisher::MessageArrived(const QString& topic, const QByteArray& payload, bool retained)
{
    if (topic == HaStatusTopic) {
        if (options_.Discovery && payload == HaOnlinePayload)
            Refresh(true);
        return;
    }
    if (options_.AcceptCommands && !retained)
        CommandArrived(topic, payload);
}

void TSitePublisher::CommandArrived(const QString& topic, const QByteArray& payload)
{
    const std::optional<int> unit = topics_.ClearAlarmsUnit(topic);
    if (!unit)
        return;
    if (payload.trimmed() != CommandPayload) {
        client_->Send(topics_.ClearAlarmsResult(*unit), QByteArrayLiteral("refused: the payload must be 1"));
        return;
    }
    if (!site_.UnitByNumber(*unit)) {
        client_->Send(topics_.ClearAlarmsResult(*unit), QByteArrayLiteral("refused: the site has no such unit"));
        return;
    }
    commands_.push_back(*unit);
    // The command's job runs in an event loop of its own: not inside the
    // client's delivery.
    QTimer::singleShot(0, this, &TSitePublisher::RunCommands);
}

void TSitePublisher::RunCommands()
{
    if (runningCommand_)
        return;
    runningCommand_ = true;
    QPointer<TSitePublisher> alive(this);
    while (alive && !commands_.empty()) {
        const int unit = commands_.front();
        commands_.pop_front();
        const bool done = hooks_.ClearAlarms && hooks_.ClearAlarms(unit);
        if (!alive)
            return;
        client_->Send(topics_.ClearAlarmsResult(unit), done ? QByteArrayLiteral("done") : QByteArrayLiteral("failed"));
    }
    if (alive)
        runningCommand_ = false;
}

} // namespace Quorvel1
