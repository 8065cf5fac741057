/*
 * Decodes trace events into TTraceRow rows for the live trace. Feed gathers consecutive byte
 * events of one direction into the open_ row. That row is finished when the direction flips, when
 * any non-byte event arrives, or when Flush is called; closeBytes then runs decodeBytes.
 * decodeBytes is a small state machine on awaiting_: it reads a sent request frame, expects an
 * acknowledgement byte, and for reads then expects a reply of the requested length. Text events
 * become rows directly, classified by kind or by their text. lanUnit_ tags every row between a LAN
 * request and its reply with that unit.
 */
#include "comms/TraceDecoder.h"

#include "comms/MestraIF.h"
#include "comms/PelkExceptions.h"
#include "comms/PelkTrace.h"

namespace Pelk {

namespace {

// Frame layout: these header bytes come before the body and the checksum bytes follow it.
constexpr int FrameHeader = 3; // start, length, complement
constexpr int FrameChecksum = 2;

QString hexBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    // Each byte becomes a space and two uppercase hex digits, for example 10 gives " 0A".
    for (char byte : bytes)
        text += QStringLiteral(" %1").arg(uint8_t(byte), 2, 16, QChar('0')).toUpper();
    return text;
}

QString hex4(unsigned value)
{
    // toUpper also turns the prefix into "0X", so replace restores "0x". For example 0x1a2 becomes
    // "0x01A2".
    return QStringLiteral("0x%1").arg(value, 4, 16, QChar('0')).toUpper().replace(QStringLiteral("0X"),
                                                                                  QStringLiteral("0x"));
}

QString hex2(unsigned value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QChar('0')).toUpper().replace(QStringLiteral("0X"),
                                                                                  QStringLiteral("0x"));
}

QString lanKindName(uint8_t kind)
{
    switch (kind) {
    case Lan::KindRead:
        return QStringLiteral("request");
    case Lan::KindCommand:
        return QStringLiteral("command");
    case Lan::KindWrite:
        return QStringLiteral("write");
    case Lan::KindReply:
        return QStringLiteral("reply");
    default:
        // Kinds outside the four known ones are shown by number.
        return QStringLiteral("kind %1").arg(kind);
    }
}

QString lanData(const TLanMessage& message)
{
    QByteArray data;
    // Only the bytes from DataByte to the end of the message are shown as data.
    for (std::size_t i = Lan::DataByte; i < message.size(); ++i)
        data.append(char(message[i]));
    return hexBytes(data).trimmed();
}

} // namespace

bool TTraceRow::IsError() const
{
    switch (Kind) {
    case TTraceRowKind::Refused:
    case TTraceRowKind::ChecksumError:
    case TTraceRowKind::FramingError:
    case TTraceRowKind::Timeout:
    case TTraceRowKind::LinkError:
        return true;
    case TTraceRowKind::Lan:
        return !Text.isEmpty() && Text.startsWith(QStringLiteral("Mestra link: "));
    default:
        return false;
    }
}

QString TTraceRow::FileLine() const
{
    const QString stamp = TPelkTrace::Stamp(Ms);
    if (Direction == TraceTextLine)
        return stamp + ' ' + Text;
    // A byte row is its stamp, " T" or " R", and the bytes, for example "0000:01.250 T 01 04 FB".
    return stamp + (Direction < 0 ? QStringLiteral(" R") : QStringLiteral(" T")) + hexBytes(Bytes);
}

QString TraceKindName(TTraceRowKind kind)
{
    switch (kind) {
    case TTraceRowKind::Request:
        return QStringLiteral("Request");
    case TTraceRowKind::Ack:
        return QStringLiteral("Acknowledged");
    case TTraceRowKind::Refused:
        return QStringLiteral("Refused");
    case TTraceRowKind::Reply:
        return QStringLiteral("Reply");
    case TTraceRowKind::ChecksumError:
        return QStringLiteral("Checksum error");
    case TTraceRowKind::FramingError:
        return QStringLiteral("Framing error");
    case TTraceRowKind::Timeout:
        return QStringLiteral("Time-out");
    case TTraceRowKind::Reset:
        return QStringLiteral("Reset");
    case TTraceRowKind::Lan:
        return QStringLiteral("LAN message");
    case TTraceRowKind::LinkError:
        return QStringLiteral("Link error");
    case TTraceRowKind::Status:
        return QStringLiteral("Status");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString TTraceDecoder::DescribeRequest(const QByteArray& frame)
{
    const auto at = [&](int i) { return unsigned(uint8_t(frame[i])); };
    // The shortest acceptable frame is the header, a read body and the checksum, and it must open
    // with FrameStart.
    if (frame.size() < FrameHeader + TMestraIF::ReadBodyLength + FrameChecksum || at(0) != TMestraIF::FrameStart)
        return {};
    const unsigned length = at(1);
    // The length byte must match its complement (length 0x04 needs 0xFB), and the frame must be
    // exactly header + length + checksum. A run that is partial or holds two frames therefore
    // gives no description.
    if ((length ^ 0xFF) != at(2) || frame.size() != int(FrameHeader + length + FrameChecksum))
        return {};
    const unsigned command = at(3);
    const QString space = (command & TMestraIF::CommandEE) ? QStringLiteral("EE") : QStringLiteral("RAM");
    // The address is little-endian: byte 4 is low and byte 5 is high, so 0x10, 0x00 gives
    // "0x0010".
    const QString address = hex4(at(4) | at(5) << 8);
    if (command & TMestraIF::CommandWrite) {
        // The number of data bytes written is the body length minus the write command's fixed
        // overhead.
        const unsigned count = length - TMestraIF::WriteBodyOverhead;
        return QStringLiteral("Write %1 %2, %3 byte%4").arg(space, address).arg(count).arg(count == 1 ? "" : "s");
    }
    // A read body has exactly ReadBodyLength bytes, and byte 6 is the number of bytes asked for.
    if (length != TMestraIF::ReadBodyLength)
        return {};
    const unsigned count = at(6);
    return QStringLiteral("Read %1 %2, %3 byte%4").arg(space, address).arg(count).arg(count == 1 ? "" : "s");
}

QString TTraceDecoder::DescribeLanRequest(const TLanMessage& message)
{
    return QStringLiteral("LAN %1 to unit %2: code %3, sub-code %4, data %5")
        .arg(lanKindName(Lan::Kind(message)))
        .arg(message[Lan::DestinationByte])
        .arg(hex2(message[Lan::CodeByte]))
        .arg(Lan::SubCode(message))
        .arg(lanData(message));
}

QString TTraceDecoder::DescribeLanReply(const TLanMessage& reply)
{
    // A reply names its unit from the ControlByte position, not DestinationByte.
    return QStringLiteral("LAN %1 from unit %2: code %3, sub-code %4, data %5")
        .arg(lanKindName(Lan::Kind(reply)))
        .arg(reply[Lan::ControlByte])
        .arg(hex2(reply[Lan::CodeByte]))
        .arg(Lan::SubCode(reply))
        .arg(lanData(reply));
}

TTraceRow TTraceDecoder::textRow(const TTraceEvent& event, TTraceRowKind kind, const QString& decoded) const
{
    TTraceRow row;
    // Ms counts from start_, the tick given at construction.
    row.Ms = event.Tick - start_;
    row.Kind = kind;
    row.Direction = TraceTextLine;
    // Rows take the current lanUnit_, so every row between a LAN request and its reply shows that
    // unit.
    row.Unit = lanUnit_;
    row.Text = event.Text;
    row.Decoded = decoded;
    return row;
}

void TTraceDecoder::Feed(const TTraceEvent& event, std::vector<TTraceRow>& rows)
{
    const bool bytes = event.Kind == TTraceEventKind::Sent || event.Kind == TTraceEventKind::Received;
    if (bytes) {
        const int direction = event.Kind == TTraceEventKind::Sent ? TraceSent : TraceReceived;
        // A change of direction finishes the earlier run before a new one starts.
        if (open_ && open_->Direction != direction)
            closeBytes(rows);
        if (!open_) {
            open_.emplace();
            open_->Ms = event.Tick - start_;
            open_->Direction = direction;
            open_->Unit = lanUnit_;
        }
        // Consecutive events in one direction concatenate into one row, matching the single line
        // the file writes per run.
        open_->Bytes += event.Bytes;
        return;
    }
    // Any non-byte event finishes the open run first, so the byte row comes before the text row.
    closeBytes(rows);
    switch (event.Kind) {
    case TTraceEventKind::LinkError: {
        // The file shows a link error as its message; the window says which.
        TTraceRowKind kind = TTraceRowKind::LinkError;
        // The kind is chosen by comparing against the exact message texts of the exception types.
        if (event.Text == EPelkChkSum::Text)
            kind = TTraceRowKind::ChecksumError;
        else if (event.Text == EPelkTimeout::Text || event.Text == EPelkLANTimeout::Text)
            kind = TTraceRowKind::Timeout;
        rows.push_back(textRow(event, kind, event.Text));
        return;
    }
    case TTraceEventKind::LanRequest: {
        // The unit and kind are remembered for the rows that follow and for describing the reply.
        lanUnit_ = event.Message[Lan::DestinationByte];
        lanKind_ = Lan::Kind(event.Message);
        TTraceEvent line = event;
        line.Text = DescribeLanRequest(event.Message);
        rows.push_back(textRow(line, TTraceRowKind::Lan, line.Text));
        return;
    }
    case TTraceEventKind::LanReply: {
        TTraceEvent line = event;
        // Empty Text means the message succeeded. The reply is described only if the request's
        // kind wants one; otherwise the row says the command was taken.
        if (event.Text.isEmpty())
            line.Text = Lan::WantsReply(lanKind_) ? DescribeLanReply(event.Message)
                                                                   : QStringLiteral("LAN command taken");
        TTraceRow row = textRow(line, TTraceRowKind::Lan, line.Text);
        if (!event.Text.isEmpty())
            row.Decoded = QStringLiteral("LAN unit %1: no reply (%2)").arg(lanUnit_).arg(event.Text);
        rows.push_back(row);
        // Later rows belong to unit 0 again.
        lanUnit_ = 0;
        return;
    }
    default:
        break;
    }
    const QString& text = event.Text;
    // These are the link's fixed lines. Anything starting with "Reset" is a reset, and any other
    // text is a status row.
    if (text == QLatin1String("Tx Chk"))
        rows.push_back(textRow(event, TTraceRowKind::Request, QStringLiteral("Request sent")));
    else if (text == QLatin1String("Rx Ack"))
        rows.push_back(textRow(event, TTraceRowKind::Ack, QStringLiteral("Acknowledged")));
    else if (text == QLatin1String("Rx Chk"))
        rows.push_back(textRow(event, TTraceRowKind::Reply, QStringLiteral("Checksum good")));
    else if (text.startsWith(QLatin1String("Reset")))
        rows.push_back(textRow(event, TTraceRowKind::Reset, text));
    else
        rows.push_back(textRow(event, TTraceRowKind::Status, text));
}

void TTraceDecoder::Flush(std::vector<TTraceRow>& rows)
{
    closeBytes(rows);
}

void TTraceDecoder::closeBytes(std::vector<TTraceRow>& rows)
{
    if (!open_)
        return;
    // The row is decoded and then moved into rows; after the reset the next byte event opens a new
    // run.
    decodeBytes(*open_);
    rows.push_back(std::move(*open_));
    open_.reset();
}

void TTraceDecoder::decodeBytes(TTraceRow& row)
{
    const QByteArray& bytes = row.Bytes;
    if (row.Direction == TraceSent) {
        const QString request = DescribeRequest(bytes);
        row.Kind = TTraceRowKind::Request;
        // Bytes that are no whole request frame clear any pending expectation.
        if (request.isEmpty()) {
            row.Decoded = QStringLiteral("Sent %1 byte%2").arg(bytes.size()).arg(bytes.size() == 1 ? "" : "s");
            awaiting_ = Awaiting::Nothing;
            return;
        }
        row.Decoded = request;
        // A write waits only for the acknowledgement. A read then expects a reply of the count in
        // byte 6, which DescribeRequest has already read.
        const bool write = uint8_t(bytes[3]) & TMestraIF::CommandWrite;
        lastWasRead_ = !write;
        replyLength_ = write ? 0 : uint8_t(bytes[6]);
        awaiting_ = Awaiting::Ack;
        return;
    }
    // An empty run counts as first byte 0.
    const auto first = uint8_t(bytes.isEmpty() ? 0 : bytes[0]);
    switch (awaiting_) {
    case Awaiting::Ack:
        if (first == TMestraIF::Ack) {
            row.Kind = TTraceRowKind::Ack;
            row.Decoded = QStringLiteral("Acknowledged");
            // After an ACK a read waits for its reply, while a write is finished.
            awaiting_ = lastWasRead_ ? Awaiting::Reply : Awaiting::Nothing;
        } else if (first == TMestraIF::Nak) {
            row.Kind = TTraceRowKind::Refused;
            row.Decoded = QStringLiteral("Refused (NAK)");
            awaiting_ = Awaiting::Nothing;
        } else {
            row.Kind = TTraceRowKind::FramingError;
            row.Decoded = QStringLiteral("Framing error: %1 where the acknowledgement belongs").arg(hex2(first));
            awaiting_ = Awaiting::Nothing;
        }
        return;
    case Awaiting::Reply:
        row.Kind = TTraceRowKind::Reply;
        // A read of 2 bytes expects a run of 4: the 2 data bytes plus 2 checksum bytes.
        if (bytes.size() == replyLength_ + FrameChecksum)
            row.Decoded = QStringLiteral("Reply, %1 byte%2 and checksum").arg(replyLength_).arg(replyLength_ == 1 ? "" : "s");
        else
            row.Decoded = QStringLiteral("Reply cut short: %1 of %2 bytes").arg(bytes.size()).arg(replyLength_ + FrameChecksum);
        awaiting_ = Awaiting::Nothing;
        return;
    case Awaiting::Nothing:
        // Received bytes that no request is waiting for.
        row.Kind = TTraceRowKind::Status;
        row.Decoded = QStringLiteral("Received %1 byte%2").arg(bytes.size()).arg(bytes.size() == 1 ? "" : "s");
        return;
    }
}

} // namespace Pelk
