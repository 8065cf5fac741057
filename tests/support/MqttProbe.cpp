/*
 * Records what a libmosquitto subscriber receives and lets the test thread wait for it. The
 * constructor connects, queues one subscription per filter, starts the library's network thread
 * and blocks until one acknowledgement per filter has been counted. OnMessage and OnSubscribe run
 * on that network thread and change messages_ or subscribed_ under lock_, so every reader takes
 * the same lock and works on a copy or a scan. WaitUntil polls a predicate while serving Qt
 * events, and WaitFor builds on it with Latest.
 */
#include "support/MqttProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <mosquitto.h>

#include <stdexcept>

namespace QuorvelTest {

MqttProbe::MqttProbe(int port, const QStringList& filters)
{
    mosquitto_lib_init();
    // `this` is the user data that the static callbacks cast back to the probe; true asks for a
    // clean session.
    mosq_ = mosquitto_new(nullptr, true, this);
    if (!mosq_)
        throw std::runtime_error("no mosquitto client");
    mosquitto_message_callback_set(mosq_, &MqttProbe::OnMessage);
    mosquitto_subscribe_callback_set(mosq_, &MqttProbe::OnSubscribe);
    // Connects in blocking mode before the network thread exists; 30 is the keepalive in seconds.
    if (mosquitto_connect(mosq_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        throw std::runtime_error("the probe cannot connect to port " + std::to_string(port));
    for (const QString& filter : filters)
        mosquitto_subscribe(mosq_, nullptr, filter.toUtf8().constData(), 1);
    mosquitto_loop_start(mosq_);
    // Each filter is sent as its own subscribe call, so one acknowledgement per filter is
    // expected; an empty list passes at once.
    const int wanted = int(filters.size());
    if (!WaitUntil([&] {
            std::lock_guard guard(lock_);
            return subscribed_ >= wanted;
        }, 10000))
        throw std::runtime_error("the probe's subscriptions were not granted");
}

MqttProbe::~MqttProbe()
{
    // Disconnecting first lets the network loop end by itself, so loop_stop without force can join
    // the thread before destroy frees the client.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

void MqttProbe::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* probe = static_cast<MqttProbe*>(self);
    std::lock_guard guard(probe->lock_);
    probe->messages_.push_back({QString::fromUtf8(message->topic),
                                QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
                                message->retain, std::chrono::steady_clock::now()});
}

void MqttProbe::OnSubscribe(mosquitto*, void* self, int, int, const int*)
{
    auto* probe = static_cast<MqttProbe*>(self);
    std::lock_guard guard(probe->lock_);
    // Counts acknowledgements only; the granted levels are not looked at.
    ++probe->subscribed_;
}

std::vector<ProbeMessage> MqttProbe::Messages() const
{
    std::lock_guard guard(lock_);
    // Returns a copy that the caller can read while the network thread keeps appending.
    return messages_;
}

std::optional<QByteArray> MqttProbe::Latest(const QString& topic) const
{
    std::lock_guard guard(lock_);
    // Scans from the newest, so with three messages on one topic the third payload is returned.
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
        if (it->Topic == topic)
            return it->Payload;
    }
    return std::nullopt;
}

int MqttProbe::Count(const QString& topic) const
{
    std::lock_guard guard(lock_);
    int count = 0;
    for (const ProbeMessage& message : messages_)
        count += message.Topic == topic;
    return count;
}

void MqttProbe::Clear()
{
    std::lock_guard guard(lock_);
    messages_.clear();
}

bool MqttProbe::WaitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The probe's messages come on the library's thread, not as Qt
        // events: the wait serves events and wakes every 5 ms to look.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool MqttProbe::WaitFor(const QString& topic, const std::function<bool(const QByteArray&)>& good, int ms) const
{
    // Only the latest payload is checked on each wake, so an earlier payload that satisfied `good`
    // and was then replaced does not end the wait.
    return WaitUntil([&] {
        const auto latest = Latest(topic);
        return latest && good(*latest);
    }, ms);
}

void MqttProbe::Publish(const QString& topic, const QByteArray& payload, bool retain)
{
    // Queued for the network thread with QoS 1, like the subscriptions.
    mosquitto_publish(mosq_, nullptr, topic.toUtf8().constData(), int(payload.size()), payload.constData(), 1, retain);
}

} // namespace QuorvelTest
