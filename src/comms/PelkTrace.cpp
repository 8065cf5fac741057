/*
 * Records the link's traffic. One process-wide TPelkTrace appends stamped text lines and hex byte
 * runs to a file, and forwards the same material as events to at most one attached sink. Two
 * mutexes split the work: mutex_ guards the file, openedAt_ and lastDirection_, while sinkMutex_
 * guards sink_ and is held for each sink call. The atomic flags open_ and hasSink_ let callers
 * skip locking and event building when nothing listens. The free functions at the end only forward
 * to Process().
 */
#include "comms/PelkTrace.h"

#include "comms/LinkClock.h"

#include <QFile>

namespace Pelk {

namespace {

const char* directionLabel(int direction)
{
    // The sign picks the label: -1 gives "R", 1 gives "T", and 0 gives "X".
    if (direction < 0)
        return "R";
    return direction > 0 ? "T" : "X";
}

} // namespace

// An empty tick source falls back to MonotonicTick, so tick_ is always callable.
TPelkTrace::TPelkTrace(TickSource tick) : tick_(tick ? std::move(tick) : TickSource(MonotonicTick)) {}

TPelkTrace::~TPelkTrace()
{
    Close();
}

TPelkTrace& TPelkTrace::Process()
{
    // A function-local static is built on first use with thread-safe initialisation and destroyed
    // at exit, and its destructor closes the file.
    static TPelkTrace trace;
    return trace;
}

void TPelkTrace::Open(const QString& fileName)
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    // Mode "a" appends, so each opening adds to the end of an existing file.
    file_ = std::fopen(QFile::encodeName(fileName).constData(), "a");
    open_ = file_ != nullptr;
    // Stamps count from this moment. Resetting lastDirection_ makes the first bytes after opening
    // get a direction label. The opened line goes through write, which does nothing if fopen
    // failed.
    openedAt_ = tick_();
    lastDirection_ = TraceTextLine;
    write(OpenedLine);
}

void TPelkTrace::Close()
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    open_ = false;
}

bool TPelkTrace::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void TPelkTrace::Line(const QString& text)
{
    // open_ is read without the lock. If a Close comes between that check and the lock, writeLine
    // sees file_ null and the line is dropped.
    if (open_) {
        std::lock_guard lock(mutex_);
        writeLine(text);
    }
    if (HasSink())
        notify({tick_(), TTraceEventKind::Text, {}, text, {}});
}

void TPelkTrace::Line(const char* text)
{
    // The text is converted only when the file or a sink will use it.
    if (open_ || HasSink())
        Line(QString::fromUtf8(text));
}

void TPelkTrace::Error(const QString& text)
{
    if (open_) {
        std::lock_guard lock(mutex_);
        writeLine(text);
    }
    if (HasSink())
        notify({tick_(), TTraceEventKind::LinkError, {}, text, {}});
}

// LAN messages go only to a sink and never reach the file.
void TPelkTrace::Lan(TTraceEventKind kind, const TLanMessage& message, const QString& error)
{
    if (HasSink())
        notify({tick_(), kind, {}, error, message});
}

void TPelkTrace::AttachSink(std::shared_ptr<TTraceSink> sink)
{
    std::lock_guard lock(sinkMutex_);
    sink_ = std::move(sink);
    hasSink_ = sink_ != nullptr;
}

void TPelkTrace::DetachSink()
{
    std::lock_guard lock(sinkMutex_);
    // hasSink_ is cleared first so that new callers stop building events. Holding sinkMutex_ means
    // any notify already in progress has returned before the sink is released.
    hasSink_ = false;
    sink_.reset();
}

void TPelkTrace::notify(TTraceEvent event)
{
    // sink_ is checked again under the lock because HasSink was read without it, and a detach in
    // between leaves sink_ null.
    std::lock_guard lock(sinkMutex_);
    if (sink_)
        sink_->TraceEvent(std::move(event));
}

void TPelkTrace::Bytes(int direction, const uint8_t* bytes, std::size_t count)
{
    // The sink gets the raw bytes before the file is checked. Any direction of 0 or more is
    // reported as Sent.
    if (HasSink())
        notify({tick_(), direction < 0 ? TTraceEventKind::Received : TTraceEventKind::Sent,
                QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(count)), {}, {}});
    if (!open_)
        return;
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    // A label line is written only when the direction changes, so two sends in a row continue the
    // same line.
    if (direction != lastDirection_)
        writeLine(directionLabel(direction));
    static constexpr char Hex[] = "0123456789ABCDEF";
    // Each byte takes three characters, a space and two hex digits. For count 2 the buffer holds 6
    // characters, and byte 0x4F becomes " 4F".
    QByteArray text(qsizetype(count * 3), ' ');
    for (std::size_t i = 0; i < count; ++i) {
        text[qsizetype(i * 3 + 1)] = Hex[bytes[i] >> 4];
        text[qsizetype(i * 3 + 2)] = Hex[bytes[i] & 0x0F];
    }
    write(text);
    lastDirection_ = direction;
}

// The sink gets the text trimmed and the file gets it as it stands. There is no open_ check: write
// does nothing when file_ is null.
void TPelkTrace::RawText(const QString& text)
{
    if (HasSink())
        notify({tick_(), TTraceEventKind::Text, {}, text.trimmed(), {}});
    std::lock_guard lock(mutex_);
    write(text.toUtf8());
    // Raw text breaks the byte run, so the next bytes get a fresh label.
    lastDirection_ = TraceTextLine;
}

// For 3723456 ms: 3723456/60000 = 62 minutes, 3723 % 60 = 3 seconds, and 456 ms remain, giving
// "0062:03.456".
QString TPelkTrace::Stamp(uint32_t elapsedMs)
{
    return QString("%1:%2.%3")
        .arg(elapsedMs / 60000 % 10000, 4, 10, QChar('0'))
        .arg(elapsedMs / 1000 % 60, 2, 10, QChar('0'))
        .arg(elapsedMs % 1000, 3, 10, QChar('0'));
}

void TPelkTrace::writeLine(const QString& text)
{
    if (!file_)
        return;
    // Unsigned subtraction still gives the elapsed time when the tick counter wraps past 2^32.
    write(("\n" + Stamp(tick_() - openedAt_) + " " + text).toUtf8());
    lastDirection_ = TraceTextLine;
}

void TPelkTrace::write(const QByteArray& text)
{
    if (!file_)
        return;
    // Write errors are ignored: the trace is a diagnostic and must never
    // break the link. Each piece is flushed so the file is complete even if
    // the program ends abruptly.
    std::fwrite(text.constData(), 1, std::size_t(text.size()), file_);
    std::fflush(file_);
}

void OpenTrace(const QString& fileName)
{
    TPelkTrace::Process().Open(fileName);
}

void CloseTrace()
{
    TPelkTrace::Process().Close();
}

bool TraceIsOpen()
{
    return TPelkTrace::Process().IsOpen();
}

void TraceLine(const QString& text)
{
    TPelkTrace::Process().Line(text);
}

void TraceLine(const char* text)
{
    TPelkTrace::Process().Line(text);
}

void TraceBytes(int direction, const uint8_t* bytes, std::size_t count)
{
    TPelkTrace::Process().Bytes(direction, bytes, count);
}

void TraceRaw(const QString& text)
{
    TPelkTrace::Process().RawText(text);
}

void TraceError(const QString& text)
{
    TPelkTrace::Process().Error(text);
}

bool TraceHasSink()
{
    return TPelkTrace::Process().HasSink();
}

void TraceLan(TTraceEventKind kind, const TLanMessage& message, const QString& error)
{
    TPelkTrace::Process().Lan(kind, message, error);
}

} // namespace Pelk
