#pragma once
// A subscriber for the tests: its own libmosquitto connection with the
// library's network thread, recording every message it gets. The waits
// serve the test thread's Qt events meanwhile, so a publisher on that
// thread keeps running.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace QuorvelTest {

struct ProbeMessage {
    QString Topic;
    QByteArray Payload;
    bool Retained = false;
    std::chrono::steady_clock::time_point Arrived;
};

class MqttProbe {
public:
    // Connects to 127.0.0.1:`port` and subscribes to each filter with QoS 1;
    // raises std::runtime_error when that fails.
    MqttProbe(int port, const QStringList& filters);
    ~MqttProbe();
    MqttProbe(const MqttProbe&) = delete;
    MqttProbe& operator=(const MqttProbe&) = delete;

    std::vector<ProbeMessage> Messages() const;
    // The last payload of the topic; empty when none came.
    std::optional<QByteArray> Latest(const QString& topic) const;
    // How many messages came on the topic.
    int Count(const QString& topic) const;
    void Clear();

    // Serves Qt events until `done` holds (true) or `ms` pass (false).
    static bool WaitUntil(const std::function<bool()>& done, int ms);
    // Until the topic's latest payload satisfies `good`.
    bool WaitFor(const QString& topic, const std::function<bool(const QByteArray&)>& good, int ms) const;

    // Publishes from the probe (a command, a Home Assistant announcement).
    void Publish(const QString& topic, const QByteArray& payload, bool retain = false);

private:
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);

    mosquitto* mosq_ = nullptr;
    mutable std::mutex lock_;
    std::vector<ProbeMessage> messages_;
    int subscribed_ = 0;
};

} // namespace QuorvelTest
