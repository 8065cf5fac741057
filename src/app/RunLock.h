#pragma once
// Unattended runs of one site take turns, and so do runs on one line (the
// same port, the one modem). Two supervisors that start the program at the
// same minute for one site, or for two sites behind one modem, would
// otherwise fight over the port and the site's files; runs of different
// sites on different lines go ahead side by side. A run holds an exclusive
// lock (flock) on its site's lock file and its line's lock file in the
// program folder for its whole life; the next run waits for it. The system
// drops the lock when the process ends, however it ends, so a crashed run
// never blocks the ones after it.
#include <QString>

#include <chrono>

namespace Quorvel1 {

// How long a run waits for the one before it before giving up: a whole
// unattended run (a connect within its bound, a download of the largest
// log at a slow line, the alarms of 30 units) fits well inside it.
constexpr int RunLockWaitS = 1200;

class TRunLock {
public:
    static inline const QString FilePrefix = QStringLiteral("QW1Run-");
    static inline const QString FileExt = QStringLiteral(".lock");

    // The lock file of a site (by its absolute path) and of a line (by its
    // name: a port, or "modem"), in `folder` (ending with "/"). The name
    // carries a digest of the key, so any path makes a valid file name.
    static QString SitePath(const QString& folder, const QString& sitePath);
    static QString LinePath(const QString& folder, const QString& lineName);

    // The lock file `path`, created when missing; not locked yet. `holder`
    // says whose run it stands for in the message of a wait that ran out
    // ("of the same site").
    explicit TRunLock(const QString& path, const QString& holder = QStringLiteral("of the same site"));
    // Releases the lock.
    ~TRunLock();
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

    // Takes the lock, waiting up to `limit` for whoever holds it. False when
    // the wait ran out or the file cannot be opened (Failure says why).
    bool Acquire(std::chrono::milliseconds limit);
    bool Held() const { return held_; }
    const QString& Path() const { return path_; }
    // Why Acquire failed, for the one line on stderr.
    const QString& Failure() const { return failure_; }

private:
    bool TryLock();

    QString path_;
    QString holder_;
    int fd_ = -1;
    bool held_ = false;
    QString failure_;
};

} // namespace Quorvel1
