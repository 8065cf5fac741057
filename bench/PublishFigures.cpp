// Figures of publishing a site to MQTT, against the simulator and a private
// mosquitto broker on loopback, with the controller as the program runs it:
//
//  1. Latency: a unit's alarm word changes in the simulator on a grid of the
//     machine's monotonic clock ("alarm-every"), so the moment of each change
//     is known here; a subscriber stamps each state message of that unit on
//     arrival. Figures: median and 95th percentile of arrival - change, and
//     the alarm job's polling period (the time between its steps).
//  2. Processor time: thirty units and sixty logged devices whose readings
//     change at every logger interval (every 200 ms), some alarms coming and
//     going, at 9600 baud; the process's processor time per second of wall
//     time with publishing and without, connected either way. The difference is the
//     publisher's cost.
#include "app/QuorvelView.h"
#include "app/QuorvelW.h"
#include "logger/LogIF.h"
#include "settings/Properties.h"
#include "site/Dev.h"
#include "site/SiteExt.h"
#include "support/MosquittoBroker.h"
#include "support/MqttProbe.h"
#include "support/SimProcess.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Quorvel1;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int GridMs = 1000;
constexpr int Changes = 40;
constexpr int CpuMeasureMs = 10000;
constexpr int CpuRounds = 3;

void Store(const QString& key, const QString& value)
{
    QSettings settings("Mestra Apps", "Quorvel");
    settings.setValue(key, value);
    settings.sync();
}

QByteArray EmptySite()
{
    // Version 0x101, description and telephone (41 bytes each), the active
    // mode byte, interval 900 with flags and reserved, the reserved word, no
    // units, three empty device groups.
    QByteArray bytes = QByteArray::fromHex("0101");
    bytes += QByteArray(82, '\0');
    bytes += QByteArray::fromHex("00" "8403" "0000" "00000000" "0000" "0000" "0000" "0000" "0000");
    return bytes;
}

// Records when the alarm job steps: its Update tells every unit's status.
class StepClock : public TUnitJobViews {
public:
    void UpdateStatus(int number) override
    {
        if (number == 0)
            steps.push_back(Clock::now());
    }
    std::vector<Clock::time_point> steps;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Serve(int ms)
{
    QuorvelTest::MqttProbe::WaitUntil([] { return false; }, ms);
}

struct Connected {
    Connected(const QString& folder, const QString& port, bool scan)
    {
        const QString site = folder + "/bench.ste";
        QFile file(site);
        file.open(QIODevice::WriteOnly);
        file.write(EmptySite());
        file.close();
        controller.Properties().LocalPort = port;
        controller.SetUnitJobViews(&steps);
        if (!controller.OpenSite(site))
            std::fprintf(stderr, "the bench site did not open\n");
        controller.Site().ComTimeouts = QuorvelTest::SimProcess::ShortTimeouts;
        if (!controller.Connect(false))
            std::fprintf(stderr, "no connection to the simulator\n");
        if (scan)
            controller.ScanUnits();
    }
    ~Connected() { controller.Disconnect(); }

    THeadlessView view;
    TQuorvelW controller{view};
    StepClock steps;
};

void Latency(QuorvelTest::MosquittoBroker& broker, const QString& folder)
{
    QuorvelTest::SimProcess sim({"--baud", "9600"},
                                QStringLiteral("unit 1\nunit 2\nunit 3\nunit 5 alarm-every %1 0x0002\n").arg(GridMs));
    Store("Settings/Publish/Broker", broker.PlainUrl());
    QuorvelTest::MqttProbe probe(broker.PlainPort(), {"quorvel/bench/unit/5/state"});
    Connected site(folder, sim.PortPath(), true);
    QuorvelTest::MqttProbe::WaitUntil([&] { return int(probe.Messages().size()) > Changes + 2; },
                                      (Changes + 4) * GridMs);

    std::vector<double> latencies;
    QByteArray previous;
    for (const auto& message : probe.Messages()) {
        const QByteArray alarms =
            QJsonDocument(QJsonDocument::fromJson(message.Payload)["alarms"].toArray()).toJson(QJsonDocument::Compact);
        if (previous.isEmpty() || alarms == previous) {
            previous = alarms;
            continue; // the first state, or a state sent again unchanged
        }
        previous = alarms;
        const auto since = std::chrono::duration_cast<std::chrono::microseconds>(message.Arrived.time_since_epoch());
        const auto grid = std::chrono::microseconds(std::chrono::milliseconds(GridMs));
        latencies.push_back(double((since % grid).count()) / 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    // The job's update comes before and after each step: a step every two.
    std::vector<double> periods;
    for (std::size_t i = 2; i < site.steps.steps.size(); i += 2)
        periods.push_back(std::chrono::duration<double, std::milli>(site.steps.steps[i] - site.steps.steps[i - 2]).count());
    std::sort(periods.begin(), periods.end());
    if (latencies.empty() || periods.empty()) {
        std::printf("latency: no changes seen\n");
        return;
    }
    std::printf("alarm change -> subscriber (9600 baud, %zu changes): median %.1f ms, 95th percentile %.1f ms\n",
                latencies.size(), latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100]);
    std::printf("alarm job polling period: median %.1f ms (the aim: under that + 50 ms)\n",
                periods[periods.size() / 2]);
}

double CpuShare(const QString& port, const QString& folder, bool publish, const QString& broker)
{
    Store("Settings/Publish/Broker", publish ? broker : QString());
    Connected site(folder, port, true);
    for (int unit = 1; unit <= 30; ++unit) {
        for (unsigned channel = 1; channel <= 2; ++channel) {
            auto device = TSite::CreateDevice(DevSensor);
            device->SetIOAddress(unsigned(unit), channel);
            device->SetName(QStringLiteral("U%1C%2").arg(unit).arg(channel));
            device->Exponent = -1;
            device->Units = 'C';
            site.controller.Site().Devices.push_back(std::move(device));
        }
    }
    site.controller.Site().AttachDevices(site.controller.Logger());
    Serve(1000);
    const double cpu = CpuSeconds();
    const auto wall = Clock::now();
    Serve(CpuMeasureMs);
    const double seconds = std::chrono::duration<double>(Clock::now() - wall).count();
    return (CpuSeconds() - cpu) / seconds * 100.0;
}

void ProcessorTime(QuorvelTest::MosquittoBroker& broker, const QString& folder)
{
    QString scenario = "logger fast 200\nlogger interval 60\nlogger devices";
    for (int unit = 1; unit <= 30; ++unit)
        for (int channel = 1; channel <= 2; ++channel)
            scenario += QStringLiteral(" sensor:%1").arg(unit * 8 + channel);
    scenario += "\n";
    for (int unit = 1; unit <= 30; ++unit)
        scenario += unit % 5 == 0 ? QStringLiteral("unit %1 alarm-every %2 0x0001\n").arg(unit).arg(300 + 10 * unit)
                                  : QStringLiteral("unit %1\n").arg(unit);
    // Paced as the connected idle figure is measured (bench_JobRunnerIdle).
    QuorvelTest::SimProcess sim({"--baud", "9600"}, scenario);
    QuorvelTest::MqttProbe probe(broker.PlainPort(), {"quorvel/bench/#"});
    std::vector<double> with, without;
    for (int round = 0; round < CpuRounds; ++round) {
        without.push_back(CpuShare(sim.PortPath(), folder, false, broker.PlainUrl()));
        probe.Clear();
        with.push_back(CpuShare(sim.PortPath(), folder, true, broker.PlainUrl()));
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    std::printf("30 units, 60 devices, readings every 200 ms, 9600 baud, %d s x %d rounds:\n",
                CpuMeasureMs / 1000, CpuRounds);
    std::printf("  connected, not publishing: %.2f %% of a core (median)\n", median(without));
    std::printf("  connected, publishing:     %.2f %% of a core (median)\n", median(with));
    std::printf("  publishing's cost:         %.2f %% of a core; %zu messages in the last round\n",
                median(with) - median(without), probe.Messages().size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QuorvelTest::UseOwnFolders(home);
    QuorvelTest::MosquittoBroker broker;
    Latency(broker, home.path());
    ProcessorTime(broker, home.path());
    return 0;
}
