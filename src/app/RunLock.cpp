/*
 * Lock file names come from a digest of the key, so any path fits in a file name. Acquire opens
 * the file once and keeps the descriptor until destruction, which is what holds the flock. It then
 * tries a non-blocking lock again and again until it gets it, meets an error other than "busy", or
 * passes its deadline, sleeping between tries.
 */
#include "app/RunLock.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace Quorvel1 {

namespace {

// How often a waiting run looks again; the lock is taken within this much of
// its release.
constexpr std::chrono::milliseconds LockRetryPause{200};

QString LockErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString LockFileName(const QString& folder, const char* kind, const QString& key)
{
    // The first 16 hex digits of the SHA-1 of the key's UTF-8, giving folder + "QW1Run-site-" +
    // digest + ".lock".
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return folder + TRunLock::FilePrefix + QLatin1String(kind) + QLatin1Char('-') + QString::fromLatin1(digest)
           + TRunLock::FileExt;
}

} // namespace

QString TRunLock::SitePath(const QString& folder, const QString& sitePath)
{
    return LockFileName(folder, "site", sitePath);
}

QString TRunLock::LinePath(const QString& folder, const QString& lineName)
{
    return LockFileName(folder, "line", lineName);
}

TRunLock::TRunLock(const QString& path, const QString& holder) : path_(path), holder_(holder)
{
}

TRunLock::~TRunLock()
{
    // Closing the descriptor releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

bool TRunLock::Acquire(std::chrono::milliseconds limit)
{
    if (held_)
        return true;
    // The file is opened only once; a later Acquire after a wait ran out reuses the same
    // descriptor.
    if (fd_ < 0) {
        // O_CREAT lets the first run create the file. O_CLOEXEC keeps a started child process from
        // inheriting the descriptor, and with it the lock.
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            failure_ = QStringLiteral("cannot open the lock file %1: %2").arg(path_, LockErrorText(errno));
            return false;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!TryLock()) {
        // TryLock records a failure only for real errors, so those end the wait at once instead of
        // at the deadline.
        if (!failure_.isEmpty())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            failure_ = QStringLiteral("another run %1 has not ended after %2 s "
                                      "(it holds %3); this run gives up")
                           .arg(holder_)
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
                           .arg(path_);
            return false;
        }
        // Never sleeps past the deadline: with 50 ms left it sleeps 50 ms, not 200, and the next
        // check then gives up.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(LockRetryPause, deadline - now));
    }
    held_ = true;
    return true;
}

// False while another run holds the lock; any other failure is recorded.
bool TRunLock::TryLock()
{
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        // A signal cut the call short; trying again is not a failure.
        if (errno == EINTR)
            continue;
        // EWOULDBLOCK only means another run holds the lock; that is not recorded, so the caller
        // keeps waiting.
        if (errno != EWOULDBLOCK)
            failure_ = QStringLiteral("cannot lock %1: %2").arg(path_, LockErrorText(errno));
        return false;
    }
}

} // namespace Quorvel1
