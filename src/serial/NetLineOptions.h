#pragma once
// How a network line is run, beside the address it goes to.
#include <QString>

#include <chrono>

namespace Pelk {

struct TNetLineOptions {
    // The whole of bringing the line up: the name looked up, the connection
    // made and, for RFC 2217, the port set.
    std::chrono::milliseconds ConnectTimeout{5000};
    // Added to the link's response and inter-byte time-outs: a server
    // repacks the bytes of the serial line into packets of its own choosing,
    // so a reply comes late and in bursts compared with the wire.
    std::chrono::milliseconds ResponseSlack{500};
    std::chrono::milliseconds InterByteSlack{150};
};

struct TNetSlackParse {
    TNetLineOptions Options; // the defaults where the text sets nothing
    QString Error;           // "Invalid network slack "...": why"; empty when good
};

// A site's network slack "RESPONSE,INTERBYTE", both in milliseconds from 0
// to MaxNetSlackMs ("800,200"), and optionally the connect bound in
// milliseconds after them ("800,200,15000" for a slow cellular path); empty
// text keeps the defaults.
inline constexpr int MaxNetSlackMs = 60000;
inline constexpr int MinConnectTimeoutMs = 100;
inline constexpr int MaxConnectTimeoutMs = 120000;
TNetSlackParse ParseNetSlack(const QString& text);

} // namespace Pelk
