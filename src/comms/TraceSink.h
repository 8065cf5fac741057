#pragma once
// A live listener on the link's trace: the trace window attaches one while it
// is open. The trace hands it everything it would write to the trace file
// (bytes and text lines), link errors marked as such, and the LAN messages
// the link sends, which the file does not show as messages. Nothing is built
// for a sink while none is attached.
//
// Events come on the thread that uses the link (the job runner's worker or
// the UI thread): a sink queues them and returns at once.
#include "comms/LanMessage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Pelk {

enum class TTraceEventKind : uint8_t {
    Sent,       // bytes written to the line
    Received,   // bytes read from the line
    Text,       // a status text or a line of the link's own
    LinkError,  // the message of a link error, as it was raised
    LanRequest, // a LAN message about to be posted (Message: the request)
    LanReply,   // its outcome (Message: the reply; Text: the error, if any)
};

struct TTraceEvent {
    uint32_t Tick = 0; // the trace's clock, ms
    TTraceEventKind Kind = TTraceEventKind::Text;
    QByteArray Bytes;
    QString Text;
    TLanMessage Message{};
};

class TTraceSink {
public:
    virtual ~TTraceSink() = default;
    virtual void TraceEvent(TTraceEvent event) = 0;
};

} // namespace Pelk
