/*
 * Works out the site and the line before anything is opened. It then takes the site lock and the
 * line lock within one shared deadline. Next it runs the controller with a view that shows nothing
 * and closes it the way the window would. The exit status comes from the launch result.
 */
#include "app/UnattendedRun.h"

#include "app/CommandLine.h"
#include "app/QuorvelView.h"
#include "app/QuorvelW.h"
#include "base/ProgramFolder.h"
#include "settings/IniText.h"
#include "settings/Properties.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace Quorvel1 {

QString LaunchLineName(const QString& options, const QString& localPort, const QString& address)
{
    // The letters are tested in a fixed order, so "LN" uses the local port.
    if (HasOptionLetter(options, OptionLetter::Local))
        return localPort;
    if (HasOptionLetter(options, OptionLetter::Network))
        return address.trimmed();
    if (HasOptionLetter(options, OptionLetter::Remote))
        return ModemLineName;
    return QString();
}

QString SiteAddressOf(const QString& sitePath)
{
    const QFileInfo info(sitePath);
    // The ini beside the site: "/sites/north.ste" gives "/sites/north.ini", and completeBaseName
    // keeps inner dots ("a.b.ste" gives "a.b.ini"). A missing or unreadable file gives an empty
    // address.
    QFile file(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ini"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return IniText::Parse(file.readAll()).Value(QStringLiteral("Site"), QStringLiteral("Address")).value_or(QString());
}

int RunUnattended(const QStringList& arguments, std::chrono::milliseconds lockWait)
{
    // The site and the line are known before anything is opened: the
    // settings are read here once more, the controller reads its own.
    const QString folder = ProgramFolder();
    QString sitePath;
    QString lineName;
    {
        TProperties settings(folder);
        settings.Load();
        const TCommandLine line = ParseCommandLine(arguments, settings.LastSite);
        // Made absolute so runs started from different working folders share one site lock key.
        sitePath = line.SitePath.isEmpty() ? QString() : QFileInfo(line.SitePath).absoluteFilePath();
        lineName = LaunchLineName(line.Options, settings.LocalPort, sitePath.isEmpty() ? QString() : SiteAddressOf(sitePath));
    }
    // One deadline for both waits: with 1200 s in all, if the site lock took 1000 s, the line lock
    // gets 200 s.
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    const auto left = [&deadline] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    // The locks are declared before the controller, so they are destroyed after it; they stay held
    // until its teardown is done.
    TRunLock siteLock(TRunLock::SitePath(folder, sitePath));
    TRunLock lineLock(TRunLock::LinePath(folder, lineName), QStringLiteral("on the same line"));
    TRunLock* failed = nullptr;
    if (!siteLock.Acquire(lockWait))
        failed = &siteLock;
    else if (!lineName.isEmpty() && !lineLock.Acquire(left()))
        failed = &lineLock;
    if (failed) {
        std::fprintf(stderr, "quorvel: %s\n", failed->Failure().toLocal8Bit().constData());
        return 1;
    }
    THeadlessView view;
    TQuorvelW controller(view);
    bool succeeded = false;
    // An exception from Start is logged and leaves succeeded false, so the exit status is 1.
    try {
        // The option word asks for an unattended run, so the start always
        // ends the program; there is no event loop to stay in.
        controller.Start(arguments);
        succeeded = controller.LaunchSucceeded();
    } catch (const std::exception& e) {
        qWarning("Start-up failed: %s", e.what());
    }
    // Runs even after a failed start, so settings are written back and the site is saved and
    // disconnected as on a normal close.
    controller.QueryClose();
    controller.Closing();
    return succeeded ? 0 : 1;
}

} // namespace Quorvel1
