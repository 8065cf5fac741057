// The live trace's decoding: request frames named by kind, space, address and
// length; the interface unit's answers told apart (acknowledged, refused,
// garbled); link errors sorted; LAN messages tied to their unit; the ring's
// bound; and the saved text laid out exactly as the trace file is.
#include "comms/PelkExceptions.h"
#include "comms/PelkTrace.h"
#include "comms/TraceCollector.h"
#include "comms/TraceDecoder.h"
#include "comms/TraceRing.h"
#include "support/TempFolder.h"

#include <QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace Pelk;

namespace {

// Turns small ints into raw bytes; each value is cut to a char, so only 0..255 keep their meaning.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// A request frame as the link builds it: start, length, complement, body,
// checksum of the body.
QByteArray Frame(std::initializer_list<int> body)
{
    // The length byte counts the body only and is followed by its complement: for a 4-byte body
    // these are 0x04 and 0xFB.
    QByteArray frame = Bytes({0x01, int(body.size()), int(body.size()) ^ 0xFF});
    uint16_t sum = 0;
    for (int value : body) {
        frame.append(char(value));
        // The sum is kept in 16 bits and wraps, then goes out low byte first: the body 02 10 00 02
        // gives the frame 01 04 FB 02 10 00 02 14 00.
        sum = uint16_t(sum + value);
    }
    frame.append(char(sum & 0xFF));
    frame.append(char(sum >> 8));
    return frame;
}

struct RequestCase {
    const char* name;
    QByteArray frame;
    QString described;
};

class DescribeRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(DescribeRequestTest, NamesKindSpaceAddressAndLength)
{
    EXPECT_EQ(TTraceDecoder::DescribeRequest(GetParam().frame), GetParam().described);
}

// As the cases expect, the body's first byte picks kind and space, the next two give the address
// low byte first, and the length is the fourth byte for reads and the count of data bytes for
// writes. A wrong complement, a frame cut before its checksum or another start byte gives an empty
// description.
INSTANTIATE_TEST_SUITE_P(
    Frames, DescribeRequestTest,
    ::testing::Values(RequestCase{"ReadEE", Frame({0x02, 0x10, 0x00, 0x02}), "Read EE 0x0010, 2 bytes"},
                      RequestCase{"ReadRam", Frame({0x00, 0xFE, 0x2F, 0x01}), "Read RAM 0x2FFE, 1 byte"},
                      RequestCase{"WriteRam", Frame({0x01, 0x00, 0x30, 1, 2, 3, 4, 5, 6, 7, 8}),
                                  "Write RAM 0x3000, 8 bytes"},
                      RequestCase{"WriteEE", Frame({0x03, 0x20, 0x00, 0x7F}), "Write EE 0x0020, 1 byte"},
                      RequestCase{"BadComplement", Bytes({0x01, 0x02, 0x03}), ""},
                      RequestCase{"Truncated", Frame({0x02, 0x10, 0x00, 0x02}).left(6), ""},
                      RequestCase{"NoStart", Bytes({0x00, 0x04, 0xFB, 0x02, 0x10, 0x00, 0x02, 0x14, 0x00}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

class TraceDecoderTest : public ::testing::Test {
protected:
    // Each helper stamps its event with the next tick, so consecutive events are one tick apart,
    // starting at 1000.
    void Sent(const QByteArray& bytes) { feed({now++, TTraceEventKind::Sent, bytes, {}, {}}); }
    void Received(const QByteArray& bytes) { feed({now++, TTraceEventKind::Received, bytes, {}, {}}); }
    void Line(const QString& text) { feed({now++, TTraceEventKind::Text, {}, text, {}}); }
    void Error(const char* text) { feed({now++, TTraceEventKind::LinkError, {}, text, {}}); }
    void Lan(TTraceEventKind kind, TLanMessage message, const QString& error = {})
    {
        feed({now++, kind, {}, error, message});
    }
    void feed(const TTraceEvent& event) { decoder.Feed(event, rows); }

    std::vector<TTraceRowKind> Kinds()
    {
        // Flush ends a run of received bytes that is still open, so the last reply is a row before
        // the kinds are read.
        decoder.Flush(rows);
        std::vector<TTraceRowKind> kinds;
        for (const TTraceRow& row : rows)
            kinds.push_back(row.Kind);
        return kinds;
    }

    uint32_t now = 1000;
    TTraceDecoder decoder{1000};
    std::vector<TTraceRow> rows;
};

using K = TTraceRowKind;

TEST_F(TraceDecoderTest, AReadShowsRequestAcknowledgementAndReply)
{
    Sent(Frame({0x02, 0x10, 0x00, 0x02}));
    Line("Tx Chk");
    Received(Bytes({0x06}));
    Line("Rx Ack");
    // The reply arrives in two pieces: still one row, as in the file.
    Received(Bytes({0x11}));
    Received(Bytes({0x22, 0x33, 0x00}));
    Line("Rx Chk");

    // Seven events give six rows: each line such as "Tx Chk" takes the kind of the bytes before
    // it, and the two reply pieces merge into one Reply.
    ASSERT_EQ(Kinds(), (std::vector<K>{K::Request, K::Request, K::Ack, K::Ack, K::Reply, K::Reply}));
    EXPECT_EQ(rows[0].Decoded, "Read EE 0x0010, 2 bytes");
    EXPECT_EQ(rows[4].Bytes, Bytes({0x11, 0x22, 0x33, 0x00}));
    EXPECT_EQ(rows[4].Decoded, "Reply, 2 bytes and checksum");
    // The reply's first piece came on tick 1004, four after the 1000 the decoder was given.
    EXPECT_EQ(rows[4].Ms, 4u);
    EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const TTraceRow& row) { return row.IsError(); }));
}

TEST_F(TraceDecoderTest, AnswersOtherThanAnAcknowledgementAreErrors)
{
    Sent(Frame({0x03, 0x20, 0x00, 0x7F}));
    Line("Tx Chk");
    Received(Bytes({0x15}));
    Error(EPelkTimeout::Text);
    Sent(Frame({0x03, 0x20, 0x00, 0x7F}));
    Line("Tx Chk");
    Received(Bytes({0x5A}));
    Error(EPelkTimeout::Text);
    Line("Resetting...");

    // A received 0x15 is a Refused row and another single byte, here 0x5A, a FramingError. The
    // time-outs after them are Timeout rows, and "Resetting..." is a Reset row that is not an
    // error.
    EXPECT_EQ(Kinds(), (std::vector<K>{K::Request, K::Request, K::Refused, K::Timeout, K::Request, K::Request,
                                       K::FramingError, K::Timeout, K::Reset}));
    EXPECT_TRUE(rows[2].IsError());
    EXPECT_TRUE(rows[6].IsError());
    EXPECT_FALSE(rows[8].IsError());
}

TEST_F(TraceDecoderTest, LinkErrorsAreSortedByTheirMessage)
{
    Error(EPelkChkSum::Text);
    Error(EPelkLANTimeout::Text);
    Error(EPelkOpFailure::Text);
    Line("Connected");

    // Each link error's message picks its kind: the checksum and LAN time-out messages get their
    // own kinds, another failure is a plain LinkError, and a free line is Status.
    EXPECT_EQ(Kinds(), (std::vector<K>{K::ChecksumError, K::Timeout, K::LinkError, K::Status}));
}

TEST_F(TraceDecoderTest, LanMessagesNameTheirUnitAndRowsBetweenBelongToIt)
{
    TLanMessage request{0xFF, 5, Lan::Command(Lan::KindRead, 1), 0x80, 0, 0, 0, 0};
    Lan(TTraceEventKind::LanRequest, request);
    Sent(Frame({0x01, 0x00, 0x30, 0, 5, 0x41, 0x80, 0, 0, 0, 0}));
    Line("Tx Chk");
    TLanMessage reply{5, 0x23, Lan::Command(Lan::KindReply, 1), 0x80, 0x4A, 0xFF, 0x2D, 0x00};
    Lan(TTraceEventKind::LanReply, reply);
    Line("Connected");
    Lan(TTraceEventKind::LanRequest, TLanMessage{0xFF, 7, Lan::Command(Lan::KindRead, 0), 7, 0, 0, 0, 0});
    Lan(TTraceEventKind::LanReply, TLanMessage{0, 7, Lan::Command(Lan::KindRead, 0), 7, 0, 0, 0, 0},
        EPelkLANTimeout::Text);
    Kinds();

    // Seven events, seven rows, ending with unit 7's request and its failed reply.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].Text, "LAN request to unit 5: code 0x80, sub-code 1, data 00 00 00 00");
    EXPECT_EQ(rows[1].Unit, 5);
    EXPECT_EQ(rows[2].Unit, 5);
    EXPECT_EQ(rows[3].Text, "LAN reply from unit 5: code 0x80, sub-code 1, data 4A FF 2D 00");
    EXPECT_FALSE(rows[3].IsError());
    // The reply closes unit 5's exchange, so the "Connected" line after it belongs to no unit.
    EXPECT_EQ(rows[4].Unit, 0);
    EXPECT_EQ(rows[5].Unit, 7);
    EXPECT_EQ(rows[6].Unit, 7);
    EXPECT_TRUE(rows[6].IsError());
    // A LAN reply event that carries an error text is shown as the unit's missing reply, with that
    // text.
    EXPECT_EQ(rows[6].Decoded, "LAN unit 7: no reply (Mestra link: LAN op timeout)");
}

TEST(TraceRingTest, KeepsTheNewestRowsUpToItsCapacity)
{
    TTraceRing ring(5);
    const auto batch = [](int first, int count) {
        std::vector<TTraceRow> rows{};
        rows.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            rows[std::size_t(i)].Ms = uint32_t(first + i);
        return rows;
    };
    std::vector<TTraceRow> rows = batch(0, 3);
    // Three rows into an empty ring of five need no room made.
    EXPECT_EQ(ring.Overflow(rows), 0u);
    ring.Append(std::move(rows));
    rows = batch(3, 4);
    // Four more on top of three held exceed five by two, so the two oldest must go first.
    EXPECT_EQ(ring.Overflow(rows), 2u);
    ring.DropOldest(2);
    ring.Append(std::move(rows));
    ASSERT_EQ(ring.Size(), 5u);
    EXPECT_EQ(ring.Row(0).Ms, 2u);
    EXPECT_EQ(ring.Row(4).Ms, 6u);

    // A batch larger than the ring keeps its own newest rows only.
    rows = batch(100, 8);
    // Eight rows overflow a ring of five on their own: all five held rows must go, and Overflow
    // trims the batch itself to its newest five, 103 to 107.
    EXPECT_EQ(ring.Overflow(rows), 5u);
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front().Ms, 103u);
}

TEST(TraceCollectorTest, DropsTheOldestEventsPastItsBound)
{
    TTraceCollector collector(3);
    for (uint32_t tick = 0; tick < 5; ++tick)
        collector.TraceEvent({tick, TTraceEventKind::Text, {}, "x", {}});
    // Five events into a bound of three: ticks 0 and 1 are dropped, 2 to 4 kept.
    EXPECT_EQ(collector.Dropped(), 2u);
    const std::vector<TTraceEvent> events = collector.Take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.front().Tick, 2u);
    EXPECT_EQ(collector.Dropped(), 0u);
    EXPECT_TRUE(collector.Take().empty());
}

// The window's saved text against the trace file itself: the same calls
// through a trace with a file open and a sink attached give the same text.
TEST(TraceSinkTest, SavedRowsMatchTheTraceFileLineForLine)
{
    uint32_t now = 7000;
    // The trace reads its time from now through the lambda, so the test sets each event's time by
    // changing now.
    TPelkTrace trace([&now] { return now; });
    QuorvelTest::TempFolder folder;
    const QString path = folder.file("QW1Pelk.txt");
    auto collector = std::make_shared<TTraceCollector>(1000);
    trace.Open(path);
    trace.AttachSink(collector);
    TTraceDecoder decoder(now);

    const QByteArray frame = Frame({0x02, 0x10, 0x00, 0x02});
    // The frame goes out in two calls, 4 bytes and then the rest, yet both the file and the
    // decoder must show it as a single row.
    trace.Bytes(TraceSent, reinterpret_cast<const uint8_t*>(frame.constData()), 4);
    trace.Bytes(TraceSent, reinterpret_cast<const uint8_t*>(frame.constData()) + 4, std::size_t(frame.size() - 4));
    now += 3;
    trace.Line("Tx Chk");
    // A long gap before the acknowledgement; the saved times must still match the file's.
    now += 65432;
    const uint8_t ack = 0x06;
    trace.Bytes(TraceReceived, &ack, 1);
    trace.Line("Rx Ack");
    trace.Error(EPelkChkSum::Text);
    trace.Close();

    std::vector<TTraceRow> rows;
    for (const TTraceEvent& event : collector->Take())
        decoder.Feed(event, rows);
    decoder.Flush(rows);
    TTraceRing ring;
    ring.Append(std::move(rows));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The ring's text must equal the whole file the trace wrote, read back as UTF-8.
    EXPECT_EQ(ring.FileText(), QString::fromUtf8(file.readAll()));
    // Rows 0 to 3 are the frame, "Tx Chk", the acknowledgement and "Rx Ack", so the checksum error
    // is row 4.
    EXPECT_EQ(ring.Row(4).Kind, TTraceRowKind::ChecksumError);
}

TEST(TraceSinkTest, NothingReachesADetachedSink)
{
    TPelkTrace trace([] { return 0u; });
    auto collector = std::make_shared<TTraceCollector>(10);
    trace.AttachSink(collector);
    EXPECT_TRUE(trace.HasSink());
    trace.Line("one");
    // After DetachSink the trace reports no sink, and neither the line nor the bytes that follow
    // reach the collector.
    trace.DetachSink();
    EXPECT_FALSE(trace.HasSink());
    trace.Line("two");
    const uint8_t byte = 1;
    trace.Bytes(TraceSent, &byte, 1);
    const std::vector<TTraceEvent> events = collector->Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text, "one");
}

} // namespace

namespace {

// The link writes from the job runner's worker while the window attaches
// and detaches on the UI thread: once DetachSink returns, the old sink gets
// nothing more (the window may free it then).
class CountingSink : public TTraceSink {
public:
    // Runs on the worker thread; any call made after the test has set detached counts as late.
    void TraceEvent(TTraceEvent) override
    {
        if (detached.load())
            lateEvents.fetch_add(1);
        events.fetch_add(1);
    }
    std::atomic<bool> detached{false};
    std::atomic<int> events{0};
    std::atomic<int> lateEvents{0};
};

TEST(TraceSinkTest, NoEventReachesASinkAfterItWasDetached)
{
    TPelkTrace trace([] { return 0u; });
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        const uint8_t byte = 0x06;
        while (!stop.load()) {
            trace.Line("Rx Ack");
            trace.Bytes(TraceReceived, &byte, 1);
        }
    });
    int delivered = 0;
    // Two hundred attach and detach rounds while the worker writes without pause, so that a race
    // on detaching would show.
    for (int round = 0; round < 200; ++round) {
        auto sink = std::make_shared<CountingSink>();
        trace.AttachSink(sink);
        // Waits until this sink has really received events from the worker before it is detached.
        while (sink->events.load() < 5)
            std::this_thread::yield();
        trace.DetachSink();
        // Set only after DetachSink has returned, so any event counted late arrived after
        // detaching had finished.
        sink->detached = true;
        EXPECT_EQ(sink->lateEvents.load(), 0);
        delivered += sink->events.load();
    }
    stop = true;
    worker.join();
    // Each round waited for at least five events, so at least 1000 were delivered in all.
    EXPECT_GE(delivered, 200 * 5);
}

} // namespace
