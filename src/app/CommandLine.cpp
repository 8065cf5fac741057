/*
 * Turns the program's arguments into a TCommandLine and supplies the texts and tests built on it.
 * Long options starting with "--" are taken out first, wherever they stand; of what remains, a
 * first argument starting with "-" is the option word of single letters and the one after it the
 * site path, else the first argument is the site path. Error holds only the first mistake found,
 * so a later check never overwrites an earlier one. The letter tests, the unattended check, the
 * usage text and the no-display text read the option word or the environment.
 */
#include "app/CommandLine.h"

#include "app/LaunchFile.h"
#include "app/RunLock.h"
#include "base/ProgramFolder.h"
#include "history/HistoryAddress.h"

#include <QDir>
#include <QStandardPaths>

namespace Quorvel1 {

namespace {

// The letters accepted in the option word; any other letter after the leading '-' makes
// UnknownLetterError report it.
constexpr char KnownLetters[] = {
    OptionLetter::Automatic, OptionLetter::ErrorLog, OptionLetter::Remote, OptionLetter::Local,
    OptionLetter::Network,
    OptionLetter::Download,  OptionLetter::Alarms,   OptionLetter::Trips,  OptionLetter::ClearAlarms,
    OptionLetter::SetTime,   OptionLetter::StayOpen,
};

bool IsKnownLetter(QChar letter)
{
    for (char known : KnownLetters) {
        if (letter == QLatin1Char(known))
            return true;
    }
    return false;
}

// Takes the long options out of `arguments`; the rest stay in order.
QStringList TakeLongOptions(const QStringList& arguments, TCommandLine& line)
{
    QStringList rest;
    // An index loop rather than a range loop, because --launch-file and --history consume the
    // following argument with ++i.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            rest << argument;
        } else if (argument == LongOption::Help) {
            line.Help = true;
        } else if (argument == LongOption::Version) {
            line.Version = true;
        } else if (argument.startsWith(LongOption::LaunchFile + QLatin1Char('='))) {
            line.LaunchFile = argument.mid(LongOption::LaunchFile.size() + 1);
            if (line.LaunchFile.isEmpty() && line.Error.isEmpty())
                line.Error = QStringLiteral("%1 needs a file name").arg(LongOption::LaunchFile);
        } else if (argument == LongOption::LaunchFile) {
            // The next argument is taken as the file name whenever it exists and is not empty,
            // even if it starts with "--". An empty next argument is not consumed: it then lands
            // in rest, so ["--launch-file", "", "x.ste"] gives the error and a site path of "".
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                line.LaunchFile = arguments.at(++i);
            else if (line.Error.isEmpty())
                line.Error = QStringLiteral("%1 needs a file name").arg(LongOption::LaunchFile);
        } else if (argument == LongOption::History) {
            // Without a value, History keeps whatever an earlier --history gave it, and that value
            // is parsed again; with none at all the error asks for a URL.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                line.History = arguments.at(++i);
            const THistoryAddress address = ParseHistoryAddress(line.History, QStringLiteral("/"));
            if ((line.History.isEmpty() || !address.Ok()) && line.Error.isEmpty())
                line.Error = line.History.isEmpty() ? QStringLiteral("%1 needs a URL").arg(LongOption::History) : address.Error;
        } else if (line.Error.isEmpty()) {
            line.Error = QStringLiteral("unknown option %1").arg(argument);
        }
    }
    return rest;
}

QString UnknownLetterError(const QString& options)
{
    // Starts at 1 to skip the leading '-'. For "-AXG" it stops at 'X' and names it; a lone "-"
    // gives no error.
    for (qsizetype i = 1; i < options.size(); ++i) {
        if (!IsKnownLetter(options.at(i)))
            return QStringLiteral("unknown option letter '%1' in %2").arg(options.at(i)).arg(options);
    }
    return QString();
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments, const QString& lastSite)
{
    TCommandLine line;
    line.SitePath = lastSite;
    const QStringList rest = TakeLongOptions(arguments, line);
    // With nothing but long options, SitePath stays the last site opened.
    if (rest.isEmpty())
        return line;
    if (rest.first().startsWith(QLatin1Char('-'))) {
        line.Options = rest.first();
        // An error from the long options takes precedence over an unknown letter.
        if (line.Error.isEmpty())
            line.Error = UnknownLetterError(line.Options);
        // Only the argument right after the option word is used; anything further is ignored, as
        // is everything after a leading site path.
        if (rest.size() > 1)
            line.SitePath = rest.at(1);
    } else {
        line.SitePath = rest.first();
    }
    return line;
}

bool HasOptionLetter(const QString& options, char letter)
{
    // Case-sensitive, so "-a" does not count as the letter A.
    return options.contains(QLatin1Char(letter), Qt::CaseSensitive);
}

bool IsUnattendedRun(const QString& options)
{
    // A makes a run unattended unless O is also given: "-AG" is unattended, "-AGO" is not.
    return HasOptionLetter(options, OptionLetter::Automatic)
        && !HasOptionLetter(options, OptionLetter::StayOpen);
}

QString UsageText(const QString& programName)
{
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Mestra Apps/Quorvel.conf");
    const QString folder = ProgramFolder();
    // The four-string arg fills %1 to %4 in one pass, %1 at each of its places; the last arg then
    // fills %5, the only marker left.
    return QStringLiteral(
               "Usage: %1 [-LETTERS] [SITE.ste] [--launch-file FILE]\n"
               "       %1 --help | --version\n"
               "\n"
               "Opens the site file SITE.ste (without it, the site opened last).\n"
               "The option word is one argument of letters after a \"-\":\n"
               "  A  automatic: no questions (errors go to the error log), write the\n"
               "     launch file and end after the run (needs no display)\n"
               "  J  open the error log also without A\n"
               "  R  connect through the modem\n"
               "  L  connect through the serial port (wins over R and N)\n"
               "  N  connect to the site's network address (tcp:// or rfc2217://;\n"
               "     wins over R)\n"
               "  G  download the log\n"
               "  F  collect the units' alarms into the error log\n"
               "  P  with F: also collect the units' trips\n"
               "  C  with F: clear all alarms afterwards\n"
               "  T  set the logger's clock from the PC\n"
               "  O  stay online and keep the program open after the run\n"
               "\n"
               "  --launch-file FILE  write this run's launch file to FILE\n"
               "  --history URL       the history store of this run: sqlite:///PATH or\n"
               "                      postgresql://... (default: the History setting, else\n"
               "                      History.sqlite in the program folder)\n"
               "\n"
               "  %1 history import|export|report|prune ...  the history store without a\n"
               "                      window (%1 history --help shows how)\n"
               "\n"
               "Program folder: %2 (set QUORVEL_HOME to change it)\n"
               "Launch file:    %3 (with A: 0 or 1, the site, the log file)\n"
               "Settings:       %4\n"
               "Runs with A (without O) in one program folder take turns: a run waits\n"
               "up to %5 s for the one before it to end.\n"
               "Exit status with A: 0 when the run succeeded, else 1; 2 for a mistake\n"
               "on the command line.\n")
        .arg(programName, folder, folder + LaunchFileName, QDir::toNativeSeparators(settings))
        .arg(RunLockWaitS);
}

bool DisplayConfigured()
{
    // Any one of the three set and non-empty counts; QT_QPA_PLATFORM counts on its own, since it
    // chooses the platform plugin without a display server.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString NoDisplayText(const QString& programName)
{
    // Names the three variables DisplayConfigured checks and shows the unattended letter A as the
    // way round.
    return QStringLiteral("%1: no display found (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
                          "to run unattended give the letter A, as in %1 -ALG SITE.ste (see %1 --help)\n")
        .arg(programName);
}

} // namespace Quorvel1
