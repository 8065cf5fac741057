/*
 * Keeps one libmosquitto client on Qt's event loop. Socket notifiers and a one-second housekeeping
 * timer call into the library, and its static callbacks only record what happened in member
 * fields. AfterLoop then acts on those records after each call: it completes the connection,
 * resends retained state, sends waiting topics and emits signals. ConnectionEnded tears the socket
 * watch down and schedules the next Attempt through the back-off and the retry timer. The state
 * moves Idle, Connecting, Connected, Waiting, then back to Connecting; Stop sets Stopped, which
 * ends all of it.
 */
#include "publish/MqttClient.h"

#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace Quorvel1 {

namespace {

// An attempt that has not been answered by then has failed: a broker that
// takes the connection and never answers must not hold the publisher.
constexpr std::chrono::seconds ConnectLimit{10};

void InitialiseLibrary()
{
    static std::once_flag once;
    // call_once makes the library start once per process, however many clients are made and from
    // whichever threads.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

TMqttClient::TMqttClient(TMqttConnection connection, TReconnectBackoff::Now now, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), backoff_(std::move(now))
{
    InitialiseLibrary();
    // Both timers have the client as their Qt parent, so they go when it does.
    housekeeping_ = new QTimer(this);
    housekeeping_->setInterval(HousekeepingMs);
    connect(housekeeping_, &QTimer::timeout, this, &TMqttClient::Housekeeping);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &TMqttClient::Attempt);
    // The library client is made once here, so the connection settings stay the same for the
    // client's whole life.
    Configure();
}

TMqttClient::~TMqttClient()
{
    // The notifiers watch the library's socket, so they are made quiet before mosquitto_destroy
    // closes it.
    UnwatchSocket();
    // Without a DISCONNECT the broker sends the last will: a publisher that
    // goes away without Stop is offline to its subscribers.
    if (mosq_)
        mosquitto_destroy(mosq_);
}

void TMqttClient::Configure()
{
    // Clean session is on, and `this` is the user data through which the static callbacks find the
    // client. When this fails mosq_ stays null, and each Attempt reports it as a failure.
    mosq_ = mosquitto_new(Utf8(connection_.ClientId).constData(), true, this);
    if (!mosq_)
        return;
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, &TMqttClient::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &TMqttClient::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &TMqttClient::OnPublish);
    mosquitto_message_callback_set(mosq_, &TMqttClient::OnMessage);
    mosquitto_log_callback_set(mosq_, &TMqttClient::OnLog);
    // The last will is retained with QoS 1, like the retained states.
    if (!connection_.WillTopic.isEmpty())
        mosquitto_will_set(mosq_, Utf8(connection_.WillTopic).constData(), int(connection_.WillPayload.size()),
                           connection_.WillPayload.constData(), Qos, true);
    if (!connection_.User.isEmpty())
        mosquitto_username_pw_set(mosq_, Utf8(connection_.User).constData(),
                                  Utf8(connection_.Password).constData());
    if (connection_.Url.Tls) {
        const QByteArray caFile = Utf8(connection_.CAFile);
        // A named CA file is used alone; without one the system's directory of authorities is
        // used.
        mosquitto_tls_set(mosq_, caFile.isEmpty() ? nullptr : caFile.constData(),
                          caFile.isEmpty() ? SystemCaPath : nullptr, nullptr, nullptr, nullptr);
        mosquitto_tls_opts_set(mosq_, 1 /* SSL_VERIFY_PEER */, nullptr, nullptr);
        // Turning the host name check off leaves peer verification on, as set just above.
        mosquitto_tls_insecure_set(mosq_, !connection_.CheckHostName);
    }
}

void TMqttClient::Start()
{
    // Only the first Start acts; after Stop the client cannot be started again.
    if (state_ != State::Idle)
        return;
    housekeeping_->start();
    Attempt();
}

void TMqttClient::Stop()
{
    retry_->stop();
    housekeeping_->stop();
    // DISCONNECT is sent only on an open connection; an attempt still under way is just dropped
    // with its socket watch.
    if (mosq_ && state_ == State::Connected)
        mosquitto_disconnect(mosq_);
    UnwatchSocket();
    state_ = State::Stopped;
}

void TMqttClient::Attempt()
{
    // Reached from Start in Idle or from the retry timer in Waiting; an attempt already under way
    // or a stopped client is left alone.
    if (state_ == State::Stopped || state_ == State::Connecting || state_ == State::Connected)
        return;
    if (!mosq_) {
        ConnectionEnded(QStringLiteral("the MQTT library could not make a client"));
        return;
    }
    state_ = State::Connecting;
    // The records of a previous attempt are reset, so a late refusal, loss or TLS reason from it
    // cannot end this one.
    connectStarted_ = TReconnectBackoff::Clock::now();
    connackOk_ = false;
    connackRefused_ = -1;
    lost_ = false;
    lastTlsError_.clear();
    // errno is cleared so that FailureText reports only an errno this connect set.
    errno = 0;
    const int rc = mosquitto_connect_async(mosq_, Utf8(connection_.Url.Host).constData(), connection_.Url.Port,
                                           KeepAliveS);
    if (rc != MOSQ_ERR_SUCCESS) {
        ConnectionEnded(FailureText(rc));
        return;
    }
    // The socket exists only after mosquitto_connect_async, and writing is watched at once so the
    // CONNECT packet gets out.
    WatchSocket();
    UpdateWriteWatch();
}

void TMqttClient::WatchSocket()
{
    UnwatchSocket();
    const int fd = mosquitto_socket(mosq_);
    if (fd < 0)
        return;
    // The notifiers have no Qt parent; the unique_ptrs own them until UnwatchSocket.
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &TMqttClient::Readable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &TMqttClient::Writable);
}

// The notifiers may be the sender of the signal being served: they go
// later, and are quiet until then.
void TMqttClient::UnwatchSocket()
{
    for (auto* notifier : {&readNotifier_, &writeNotifier_}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            // release gives up the unique_ptr's ownership without deleting, so deleteLater frees
            // the notifier after the current signal has returned.
            notifier->release()->deleteLater();
        }
    }
}

void TMqttClient::UpdateWriteWatch()
{
    if (writeNotifier_ && mosq_)
        writeNotifier_->setEnabled(mosquitto_want_write(mosq_));
}

void TMqttClient::Readable()
{
    // One packet per call; the read notifier fires again if more is waiting.
    AfterLoop(mosquitto_loop_read(mosq_, 1));
}

void TMqttClient::Writable()
{
    AfterLoop(mosquitto_loop_write(mosq_, 1));
}

void TMqttClient::Housekeeping()
{
    // With ConnectLimit 10 s and a tick every 1000 ms, an unanswered attempt fails between 10 and
    // 11 s after it began.
    if (state_ == State::Connecting && TReconnectBackoff::Clock::now() - connectStarted_ > ConnectLimit) {
        ConnectionEnded(QStringLiteral("no answer from the broker"));
        return;
    }
    if (state_ == State::Connected || state_ == State::Connecting)
        AfterLoop(mosquitto_loop_misc(mosq_));
}

void TMqttClient::AfterLoop(int rc)
{
    // errno is saved before the state check and restored just before FailureText reads it.
    const int savedErrno = errno;
    // A notifier or timer that fires after Stop or after a failure does nothing.
    if (state_ != State::Connecting && state_ != State::Connected)
        return;
    // A refusal is checked before the return code, so its reason is reported even when the call
    // itself succeeded.
    if (connackRefused_ >= 0) {
        ConnectionEnded(QStringLiteral("the broker refused the connection: %1")
                            .arg(QString::fromUtf8(mosquitto_connack_string(connackRefused_))));
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS || lost_) {
        errno = savedErrno;
        // A successful call with the loss recorded by OnDisconnect is reported as a lost
        // connection.
        ConnectionEnded(FailureText(rc == MOSQ_ERR_SUCCESS ? MOSQ_ERR_CONN_LOST : rc));
        return;
    }
    // A slot may delete the client, so after each emit the QPointer is checked and nothing more is
    // touched once it is null.
    QPointer<TMqttClient> alive(this);
    if (connackOk_) {
        connackOk_ = false;
        state_ = State::Connected;
        backoff_.Connected();
        inFlight_ = 0;
        for (const auto& [filter, qos] : subscriptions_)
            mosquitto_subscribe(mosq_, nullptr, Utf8(filter).constData(), qos);
        // The broker may have lost the retained state (a restart without
        // persistence): all of it goes again, each topic once.
        for (const auto& [topic, payload] : latest_) {
            // A topic already waiting is not added twice. With latest_ holding A and B and
            // waiting_ holding B, waiting_ becomes B, A.
            if (std::find(waiting_.begin(), waiting_.end(), topic) == waiting_.end())
                waiting_.push_back(topic);
        }
        emit Connected();
        if (!alive)
            return;
    }
    SendWaiting();
    std::vector<TArrived> arrived;
    // The arrived messages are swapped out first, so a slot that drives the library again appends
    // to a fresh list and not to the one being served.
    arrived.swap(arrived_);
    for (const TArrived& message : arrived) {
        emit MessageArrived(message.Topic, message.Payload, message.Retained);
        if (!alive)
            return;
    }
    UpdateWriteWatch();
    CheckIdle();
}

void TMqttClient::ConnectionEnded(const QString& why)
{
    // Taken before the state changes, so Disconnected is emitted only for a connection that had
    // been made.
    const bool wasConnected = state_ == State::Connected;
    UnwatchSocket();
    inFlight_ = 0;
    // Unanswered publishes are not counted any more, because every retained topic is queued again
    // on the next connection.
    arrived_.clear();
    state_ = State::Waiting;
    backoff_.Failed();
    // Failed must come before Remaining so the delay grows. A remaining time of zero still gives
    // the timer 1 ms, which keeps a retry from running inside this call.
    retry_->start(int(std::max<std::chrono::milliseconds::rep>(backoff_.Remaining().count(), 1)));
    QPointer<TMqttClient> alive(this);
    if (wasConnected) {
        emit Disconnected();
        if (!alive)
            return;
    }
    // Disconnected comes before Failed, and both come after the state is Waiting and the retry is
    // scheduled.
    emit Failed(QStringLiteral("MQTT broker %1: %2").arg(BrokerText(), why));
}

QString TMqttClient::FailureText(int rc) const
{
    // A reason taken from the library's log is preferred to the general TLS code.
    if (!lastTlsError_.isEmpty())
        return QStringLiteral("TLS: ") + lastTlsError_;
    // errno is read only for MOSQ_ERR_ERRNO, the code that says errno holds the cause.
    if (rc == MOSQ_ERR_ERRNO && errno != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (rc == MOSQ_ERR_TLS)
        return QStringLiteral("TLS: the secure connection could not be made");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

bool TMqttClient::PublishNow(const QString& topic, const QByteArray& payload, bool retain)
{
    const int rc = mosquitto_publish(mosq_, nullptr, Utf8(topic).constData(), int(payload.size()),
                                     payload.constData(), Qos, retain);
    if (rc != MOSQ_ERR_SUCCESS)
        return false;
    // Only a publish the library accepted is counted; OnPublish counts it down when it is
    // acknowledged.
    ++inFlight_;
    return true;
}

void TMqttClient::SendWaiting()
{
    // With MaxInFlight 64 and 100 topics waiting, 64 go now and the other 36 go as
    // acknowledgements bring inFlight_ down and a later AfterLoop calls this again.
    while (state_ == State::Connected && inFlight_ < MaxInFlight && !waiting_.empty()) {
        const QString topic = waiting_.front();
        waiting_.pop_front();
        // The payload is read at send time, so a topic given several times while it waited goes
        // once, with its newest payload.
        PublishNow(topic, latest_[topic], true);
    }
    UpdateWriteWatch();
}

void TMqttClient::Retain(const QString& topic, const QByteArray& payload)
{
    // A new payload replaces the old one, and a topic already waiting keeps its place in the
    // queue.
    latest_[topic] = payload;
    if (std::find(waiting_.begin(), waiting_.end(), topic) == waiting_.end())
        waiting_.push_back(topic);
    SendWaiting();
}

void TMqttClient::Send(const QString& topic, const QByteArray& payload)
{
    if (state_ == State::Connected)
        PublishNow(topic, payload, false);
    UpdateWriteWatch();
}

void TMqttClient::Subscribe(const QString& filter, int qos)
{
    // Each filter is kept for the resubscription in AfterLoop, whether or not it is sent now.
    subscriptions_.emplace_back(filter, qos);
    if (state_ == State::Connected) {
        mosquitto_subscribe(mosq_, nullptr, Utf8(filter).constData(), qos);
        UpdateWriteWatch();
    }
}

void TMqttClient::CheckIdle()
{
    if (state_ == State::Connected && waiting_.empty() && inFlight_ == 0)
        emit Idle();
}

// Runs a nested event loop that ends on Idle, on Failed or after `ms`; the result is checked again
// after it ends.
bool TMqttClient::Flush(int ms)
{
    const auto idle = [this] { return state_ == State::Connected && waiting_.empty() && inFlight_ == 0; };
    // Not connected gives false at once, and already idle gives true without waiting.
    if (state_ != State::Connected || idle())
        return idle();
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TMqttClient::Idle, &loop, &QEventLoop::quit);
    connect(this, &TMqttClient::Failed, &loop, &QEventLoop::quit);
    limit.start(ms);
    loop.exec();
    return idle();
}

bool TMqttClient::WaitConnected(int ms)
{
    // Only an attempt under way is waited for: after a failure the next one
    // is a back-off away.
    if (state_ != State::Connecting)
        return state_ == State::Connected;
    // A nested loop ends on Connected, Failed or the time limit, and the result is read from the
    // state afterwards.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TMqttClient::Connected, &loop, &QEventLoop::quit);
    connect(this, &TMqttClient::Failed, &loop, &QEventLoop::quit);
    limit.start(ms);
    loop.exec();
    return state_ == State::Connected;
}

// --- Library callbacks: they only record, AfterLoop acts. ------------------

void TMqttClient::OnConnect(mosquitto*, void* self, int rc)
{
    // The callbacks run inside the loop calls made from Readable, Writable and Housekeeping.
    auto* client = static_cast<TMqttClient*>(self);
    if (rc == 0)
        client->connackOk_ = true;
    else
        client->connackRefused_ = rc;
}

void TMqttClient::OnDisconnect(mosquitto*, void* self, int rc)
{
    // rc 0 is our own DISCONNECT.
    if (rc != 0)
        static_cast<TMqttClient*>(self)->lost_ = true;
}

void TMqttClient::OnPublish(mosquitto*, void* self, int)
{
    auto* client = static_cast<TMqttClient*>(self);
    // The count is kept from going below zero when an acknowledgement arrives after it was set
    // back to zero.
    client->inFlight_ = std::max(0, client->inFlight_ - 1);
}

void TMqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* client = static_cast<TMqttClient*>(self);
    // Topic and payload are copied into Qt types, so they stay usable after the callback has
    // returned.
    client->arrived_.push_back({QString::fromUtf8(message->topic),
                                QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
                                message->retain});
}

// The reasons of TLS failures ("certificate verify failed", a CA file that
// cannot be loaded) come only through the library's log.
void TMqttClient::OnLog(mosquitto*, void* self, int level, const char* text)
{
    if (level != MOSQ_LOG_ERR || !text)
        return;
    auto* client = static_cast<TMqttClient*>(self);
    // Only the first error of a TLS attempt is kept; Attempt clears it for the next one.
    if (!client->connection_.Url.Tls || !client->lastTlsError_.isEmpty())
        return;
    const QString line = QString::fromUtf8(text);
    if (line.contains(QLatin1String("OpenSSL Error")))
        client->lastTlsError_ = line.mid(line.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
    else
        client->lastTlsError_ = line.startsWith(QLatin1String("Error: ")) ? line.mid(7) : line;
}

} // namespace Quorvel1
