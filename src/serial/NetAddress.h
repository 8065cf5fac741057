#pragma once
// A network line's address, written where a port name goes: "tcp://HOST:PORT"
// for a raw byte stream (a serial device server's raw mode, ser2net's raw
// accepter), "rfc2217://HOST:PORT" for a server that speaks Telnet COM Port
// Control. HOST is a host name, an IPv4 address or a bracketed IPv6 address
// ("[::1]:4001"). Parsing only looks at the text; nothing is resolved.
#include <QString>

#include <cstdint>
#include <optional>

namespace Pelk {

enum class NetLineKind { Raw, Rfc2217 };

struct TNetAddress {
    NetLineKind Kind = NetLineKind::Raw;
    QString Host; // without brackets
    uint16_t Port = 0;

    // "HOST:PORT" as the user reads it, an IPv6 host in brackets again.
    QString HostPort() const;
    bool operator==(const TNetAddress&) const = default;
};

struct TNetAddressParse {
    std::optional<TNetAddress> Address;
    QString Error; // "Invalid network address "...": why", when there is none
};

inline constexpr const char* RawScheme = "tcp://";
inline constexpr const char* Rfc2217Scheme = "rfc2217://";

// The name starts with one of the two schemes (in any case): it names a
// network line, good or bad, and never a device.
bool IsNetAddress(const QString& name);

// The address in `name`, or the one message that says what is wrong with it.
// Spaces around the whole name are ignored.
TNetAddressParse ParseNetAddress(const QString& name);

} // namespace Pelk
