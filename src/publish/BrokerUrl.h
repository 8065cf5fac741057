#pragma once
// Where the publisher finds its broker: "mqtt://HOST:PORT" for a plain
// connection or "mqtts://HOST:PORT" for TLS; the port may be left out
// (1883 and 8883). An IPv6 address goes in brackets, "mqtt://[::1]:1883".
#include <QString>

#include <optional>

namespace Quorvel1 {

struct TBrokerUrl {
    static constexpr int PlainPort = 1883;
    static constexpr int TlsPort = 8883;

    bool Tls = false;
    QString Host;
    int Port = PlainPort;

    // The URL as the user would write it again.
    QString Text() const;
    bool operator==(const TBrokerUrl&) const = default;
};

// The broker of `text`; empty with `error` saying what is wrong.
std::optional<TBrokerUrl> ParseBrokerUrl(const QString& text, QString* error = nullptr);

} // namespace Quorvel1
