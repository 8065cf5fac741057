#pragma once
// Turns the link's trace events into the rows of the live trace: one row per
// line of the trace file (a run of bytes in one direction, or a text line),
// each with what it means on the link: the request a frame carries (kind,
// memory space, address, length), whether the interface unit acknowledged,
// refused or garbled its answer, the reply, the link errors, resets and the
// LAN messages with their unit, code and reply.
//
// Pure: fed events, gives finished rows. A run of bytes stays open until the
// direction changes, a text line comes, or the caller flushes it.
#include "comms/TraceSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace Pelk {

enum class TTraceRowKind : uint8_t {
    Request,
    Ack,
    Refused,
    Reply,
    ChecksumError,
    FramingError,
    Timeout,
    Reset,
    Lan,
    LinkError,
    Status,
};

struct TTraceRow {
    uint32_t Ms = 0; // since the trace began
    TTraceRowKind Kind = TTraceRowKind::Status;
    int Direction = 0; // TraceSent, TraceReceived, or TraceTextLine for text
    int Unit = 0;      // the unit the row concerns; 0 the interface unit
    QByteArray Bytes;  // a byte row's bytes
    QString Text;      // a text row's text, as the trace file has it
    QString Decoded;   // what the row means

    bool IsError() const;
    // The row as the trace file writes it, without the leading line break:
    // "mmmm:ss.mmm T 01 04 FB ..." or "mmmm:ss.mmm Rx Ack".
    QString FileLine() const;
};

// The names of the row kinds, as the window's filter and kind column show them.
QString TraceKindName(TTraceRowKind kind);
constexpr int TraceKindCount = int(TTraceRowKind::Status) + 1;

class TTraceDecoder {
public:
    explicit TTraceDecoder(uint32_t startTick) : start_(startTick) {}

    // Appends the rows that `event` finishes to `rows`.
    void Feed(const TTraceEvent& event, std::vector<TTraceRow>& rows);
    // Finishes the open run of bytes, if any.
    void Flush(std::vector<TTraceRow>& rows);
    bool HasOpenRow() const { return open_.has_value(); }

    // What a request frame asks for: "Read EE 0x0010, 2 bytes"; empty when
    // the bytes are no whole request frame.
    static QString DescribeRequest(const QByteArray& frame);
    static QString DescribeLanRequest(const TLanMessage& message);
    static QString DescribeLanReply(const TLanMessage& reply);

private:
    enum class Awaiting : uint8_t { Nothing, Ack, Reply };

    void closeBytes(std::vector<TTraceRow>& rows);
    void decodeBytes(TTraceRow& row);
    TTraceRow textRow(const TTraceEvent& event, TTraceRowKind kind, const QString& decoded) const;

    uint32_t start_;
    std::optional<TTraceRow> open_;
    Awaiting awaiting_ = Awaiting::Nothing;
    bool lastWasRead_ = false;
    int replyLength_ = 0;
    int lanUnit_ = 0;
    uint8_t lanKind_ = 0;
};

} // namespace Pelk
