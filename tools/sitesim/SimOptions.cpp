/*
 * Turns the program's argument list into a SimOptions value and supplies the help text. Parse
 * looks each option up in two static tables, one of bare flags and one of options that take a
 * value. Each value goes through a parse helper that checks its range and raises SimUsageError
 * naming the option when the value is bad. Options not given keep the struct's defaults, and a
 * repeated option overwrites the earlier one.
 */
#include "SimOptions.h"

#include "ScenarioWords.h"

#include <cstdlib>
#include <map>
#include <optional>

namespace SiteSim {

namespace {

// Upper bound for --baud; 0 is still allowed and, per SimOptions, turns pacing off.
constexpr uint64_t MaxBaud = 4'000'000;
constexpr uint64_t MaxTimeScale = 100'000; // a week in six seconds

// Counts are read as the scenario's numbers are, and may not be negative.
uint64_t parseCount(const std::string& name, const std::string& value)
{
    // Negative numbers get through ParseWholeNumber, so they are refused here before the cast to
    // unsigned; "-3" for --seed raises an error instead of becoming a huge seed.
    const std::optional<int64_t> number = ParseWholeNumber(value);
    if (!number || *number < 0)
        throw SimUsageError(name + ": not a whole number: " + value);
    return uint64_t(*number);
}

double parseRate(const std::string& name, const std::string& value)
{
    char* end = nullptr;
    const double rate = std::strtod(value.c_str(), &end);
    // strtod leaves `end` at the first unread character, so "0.5x" fails the '\0' check. The empty
    // check is needed because an empty string would leave `end` on its terminator and pass as 0.
    // The negated range test also refuses NaN, whose comparisons are all false: "0.25" passes,
    // "1.5" and "nan" do not.
    if (value.empty() || *end != '\0' || !(rate >= 0 && rate <= 1))
        throw SimUsageError(name + ": a probability from 0 to 1 is needed: " + value);
    return rate;
}

uint32_t parseBaud(const std::string& name, const std::string& value)
{
    const uint64_t baud = parseCount(name, value);
    if (baud > MaxBaud)
        throw SimUsageError(name + ": at most " + std::to_string(MaxBaud) + ": " + value);
    return uint32_t(baud);
}

uint32_t parseTimeScale(const std::string& name, const std::string& value)
{
    const uint64_t scale = parseCount(name, value);
    // Zero is refused, so the site's clock runs at least at real time; 1 is real time and 100000
    // is the ceiling.
    if (scale < 1 || scale > MaxTimeScale)
        throw SimUsageError(name + ": from 1 to " + std::to_string(MaxTimeScale) + ": " + value);
    return uint32_t(scale);
}

} // namespace

std::string SimOptions::Usage()
{
    return "Usage: quorvel-sim [options]\n"
           "Serves a simulated site's interface unit on a pseudo-terminal; prints the\n"
           "port's path on the first line, then serves until SIGTERM or SIGINT.\n"
           "\n"
           "  --scenario FILE     site contents (see README, \"Simulator\"); default site if none\n"
           "  --link PATH         make a symlink PATH to the port (removed at exit)\n"
           "  --baud N            pace bytes both ways at N baud (10 bits a byte)\n"
           "  --counts FILE       write counts as key=value lines at exit and on SIGUSR1\n"
           "  --dump-logger FILE  write the data logger's state at exit and on SIGUSR1\n"
           "  --modem             answer as a Hayes modem; the site is reached by dialling\n"
           "  --time-scale N      the site's time (logger clock, plant) runs N times real time\n"
           "  --seed N            seed of the fault generator (default 1)\n"
           "  --corrupt RATE      probability that a sent byte is corrupted\n"
           "  --drop RATE         probability that a sent byte is lost\n"
           "  --nak RATE          probability that an ACK becomes a NAK\n"
           "  --stall-after N     send nothing after N bytes (a pulled cable)\n"
           "  --lan-silent RATE   probability that a LAN request is taken and never answered\n"
           "  --lan-wrong-code RATE  probability that a LAN reply carries the wrong code\n"
           "  --lan-slow-take RATE   probability that a LAN message is taken late\n"
           "  --help              this text\n";
}

SimOptions SimOptions::Parse(const std::vector<std::string>& arguments)
{
    using Flag = void (*)(SimOptions&);
    using Setter = void (*)(SimOptions&, const std::string& name, const std::string& value);
    // Built once, on the first call; the lambdas capture nothing, so they convert to the plain
    // function pointers the maps hold.
    static const std::map<std::string, Flag> flags{
        {"--modem", [](SimOptions& o) { o.Modem = true; }},
        {"--help", [](SimOptions& o) { o.Help = true; }},
        {"-h", [](SimOptions& o) { o.Help = true; }},
    };
    static const std::map<std::string, Setter> valued{
        {"--scenario", [](SimOptions& o, const std::string&, const std::string& v) { o.ScenarioPath = v; }},
        {"--link", [](SimOptions& o, const std::string&, const std::string& v) { o.LinkPath = v; }},
        {"--counts", [](SimOptions& o, const std::string&, const std::string& v) { o.CountsPath = v; }},
        {"--dump-logger", [](SimOptions& o, const std::string&, const std::string& v) { o.LoggerDumpPath = v; }},
        {"--baud", [](SimOptions& o, const std::string& n, const std::string& v) { o.Baud = parseBaud(n, v); }},
        {"--time-scale",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.TimeScale = parseTimeScale(n, v); }},
        {"--seed", [](SimOptions& o, const std::string& n, const std::string& v) { o.Faults.Seed = parseCount(n, v); }},
        {"--corrupt",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.Faults.CorruptRate = parseRate(n, v); }},
        {"--drop",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.Faults.DropRate = parseRate(n, v); }},
        {"--nak",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.Faults.NakRate = parseRate(n, v); }},
        {"--stall-after",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.Faults.StallAfter = parseCount(n, v); }},
        {"--lan-silent",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.LanFaults.SilentRate = parseRate(n, v); }},
        {"--lan-wrong-code", [](SimOptions& o, const std::string& n, const std::string& v) {
             o.LanFaults.WrongCodeRate = parseRate(n, v);
         }},
        {"--lan-slow-take",
         [](SimOptions& o, const std::string& n, const std::string& v) { o.LanFaults.SlowTakeRate = parseRate(n, v); }},
    };

    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Splits at the first '=': "--baud=9600" gives name "--baud" and value "9600", and
        // "--scenario=a=b" keeps "a=b" as the path.
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // A flag matches only without a value: "--modem=1" skips this branch, is not in `valued`
        // either, and is refused as "unknown option: --modem".
        if (const auto flag = flags.find(name); flag != flags.end() && !value) {
            flag->second(options);
            continue;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end())
            throw SimUsageError("unknown option: " + name);
        if (!value) {
            // The following argument is taken as the value whatever it looks like, so "--scenario
            // --modem" sets the scenario path to "--modem" and leaves Modem unset.
            if (i + 1 >= arguments.size())
                throw SimUsageError(name + ": value missing");
            value = arguments[++i];
        }
        // The name is passed on only so that the parse helpers can put it in their error messages.
        setter->second(options, name, *value);
    }
    return options;
}

} // namespace SiteSim
