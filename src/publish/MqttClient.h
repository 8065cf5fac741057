#pragma once
// A connection to an MQTT broker through libmosquitto, driven by Qt's event
// loop on the thread that owns it: the library's socket is watched by socket
// notifiers (for reading always, for writing while the library has bytes to
// send) and its keep-alive runs on a timer. The library gets no thread.
//
// The client keeps the latest payload of every retained topic it was given.
// While the broker is away nothing else piles up: a topic given again
// replaces its payload, and after every (re)connection each topic is sent
// once more, retained, with QoS 1. A limited number of messages is in
// flight at a time; the rest wait as "latest payload of a topic", never as
// a queue of every change.
//
// A failed attempt or a lost connection is followed by another attempt
// after the back-off's delay (1 s doubling to 60 s). Signals are emitted
// only after the library's call has returned, so a slot may do anything,
// a modal box included.
#include "publish/BrokerUrl.h"
#include "publish/ReconnectBackoff.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
struct mosquitto;
struct mosquitto_message;

namespace Quorvel1 {

struct TMqttConnection {
    TBrokerUrl Url;
    QString ClientId;
    QString User;     // empty: no login
    QString Password; // with User
    QString CAFile;   // TLS: empty for the system's authorities
    bool CheckHostName = true;
    QString WillTopic; // empty: no last will
    QByteArray WillPayload;
};

class TMqttClient : public QObject {
    Q_OBJECT
public:
    static constexpr int KeepAliveS = 30;
    static constexpr int HousekeepingMs = 1000;
    static constexpr int MaxInFlight = 64;
    static constexpr int Qos = 1;
    // Where the system's certificate authorities are.
    static constexpr const char* SystemCaPath = "/etc/ssl/certs";

    explicit TMqttClient(TMqttConnection connection, TReconnectBackoff::Now now = &TReconnectBackoff::Clock::now,
                         QObject* parent = nullptr);
    ~TMqttClient() override;
    TMqttClient(const TMqttClient&) = delete;
    TMqttClient& operator=(const TMqttClient&) = delete;

    // Begins the first attempt.
    void Start();
    // Sends DISCONNECT (the broker then drops the last will) and makes no
    // further attempts.
    void Stop();

    // The latest state of `topic`: sent retained now when connected (or as
    // soon as the messages in flight allow), again after every reconnection.
    void Retain(const QString& topic, const QByteArray& payload);
    // A message that is not kept: sent once when connected, dropped otherwise.
    void Send(const QString& topic, const QByteArray& payload);
    // Subscribed now when connected and again at every connection.
    void Subscribe(const QString& filter, int qos);

    bool IsConnected() const { return state_ == State::Connected; }
    // Topics whose latest payload waits to be sent.
    int Waiting() const { return int(waiting_.size()); }
    // Messages sent and not yet acknowledged.
    int InFlight() const { return inFlight_; }
    // Waits, serving events, until nothing waits and nothing is in flight
    // (true), or the client is not connected or `ms` have passed (false).
    bool Flush(int ms);
    // Waits, serving events, for the attempt under way; false when it
    // fails, after `ms`, or when no attempt is under way.
    bool WaitConnected(int ms);
    // "mqtt://HOST:PORT" of the broker, for messages.
    QString BrokerText() const { return connection_.Url.Text(); }

signals:
    void Connected();
    void Disconnected();
    // An attempt failed or the connection was lost; another follows later.
    void Failed(const QString& message);
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);
    // Nothing waits and nothing is in flight.
    void Idle();

private:
    enum class State { Idle, Connecting, Connected, Waiting, Stopped };
    struct TArrived {
        QString Topic;
        QByteArray Payload;
        bool Retained = false;
    };

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    void Configure();
    void Attempt();
    void WatchSocket();
    void UnwatchSocket();
    void Readable();
    void Writable();
    void Housekeeping();
    // After a library call: a failure ends the connection; events recorded
    // by the callbacks are acted on and signalled.
    void AfterLoop(int rc);
    void ConnectionEnded(const QString& why);
    void UpdateWriteWatch();
    void SendWaiting();
    bool PublishNow(const QString& topic, const QByteArray& payload, bool retain);
    void ScheduleAttempt();
    QString FailureText(int rc) const;
    void CheckIdle();

    TMqttConnection connection_;
    TReconnectBackoff backoff_;
    mosquitto* mosq_ = nullptr;
    State state_ = State::Idle;
    TReconnectBackoff::TimePoint connectStarted_{};
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer* housekeeping_ = nullptr;
    QTimer* retry_ = nullptr;

    std::map<QString, QByteArray> latest_;
    std::deque<QString> waiting_; // in the order they were given
    std::vector<std::pair<QString, int>> subscriptions_;
    int inFlight_ = 0;

    // Recorded by the callbacks, acted on by AfterLoop.
    bool connackOk_ = false;
    int connackRefused_ = -1;
    bool lost_ = false;
    QString lastTlsError_;
    std::vector<TArrived> arrived_;
};

} // namespace Quorvel1
