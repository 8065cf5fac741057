// A full log download over network lines against the same download on the
// local pseudo-terminal, each as a multiple of its wire time: the simulator
// paced at 4800 baud holds a full 16 KiB ring, reached (1) on its own
// pseudo-terminal, (2) through ser2net's raw accepter on loopback, (3)
// through ser2net's RFC 2217 accepter, and (4) on its own TCP port with a
// path latency each way (--latency-ms), where the time per block is given
// beside the round trip that each request should cost over the wire time.
//
//   bench_NetworkDownload [ring bytes] [latency ms]
#include "comms/MestraIF.h"
#include "logger/LogIF.h"
#include "support/Ser2net.h"
#include "support/SimProcess.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int Baud = 4800;

struct Figures {
    bool saved = false;
    double seconds = 0;
    uint64_t wireBytes = 0;
    uint32_t blocks = 0;
    double WireSeconds() const { return double(wireBytes) * 10.0 / Baud; }
};

// Connects a link on `name`, downloads the whole log and measures it
// against the bytes the simulator saw cross its line.
Figures Download(QuorvelTest::SimProcess& sim, const QString& name, const QString& folder)
{
    Figures figures;
    Pelk::TMestraIF link;
    link.SetBaudRate(Baud);
    link.Open(-1, name);
    if (!link.Connect())
        return figures;
    Quorvel1::TLogIF log(link);
    if (!log.Open())
        return figures;
    auto before = sim.GetCounts();
    const auto start = std::chrono::steady_clock::now();
    QString fileName;
    figures.saved = log.Download(fileName, folder + "/");
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto after = sim.GetCounts();
    figures.wireBytes = (after["bytes_in"] - before["bytes_in"]) + (after["bytes_out"] - before["bytes_out"]);
    figures.blocks = uint32_t((log.BytesRead + link.MaxReadBlock - 1) / link.MaxReadBlock);
    link.Disconnect();
    link.Close();
    return figures;
}

void Print(const char* what, const Figures& f)
{
    std::printf("%-28s %s, %6.2f s for %6llu bytes on the wire (%6.2f s at %d baud): %.4f x wire time\n", what,
                f.saved ? "saved" : "NOT saved", f.seconds, (unsigned long long)f.wireBytes, f.WireSeconds(), Baud,
                f.seconds / f.WireSeconds());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int ringBytes = argc > 1 ? std::max(1024, std::atoi(argv[1])) : 16384;
    const int latencyMs = argc > 2 ? std::atoi(argv[2]) : 50;
    const QString scenario = QString("logger interval 60\nlogger clock-stopped\nlogger buffer %1\nlogger prefill %2\n")
                                 .arg(ringBytes)
                                 .arg(ringBytes * 3 / 8);
    QuorvelTest::TempFolder folder;
    const QString link = folder.file("port");
    QuorvelTest::SimProcess paced({"--baud", QString::number(Baud), "--link", link}, scenario);
    std::printf("full download of a %d-byte ring at %d baud\n", ringBytes, Baud);

    const Figures local = Download(paced, link, folder.path());
    Print("local pseudo-terminal:", local);
    Figures raw;
    Figures rfc2217;
    {
        QuorvelTest::Ser2net server(link, Baud);
        raw = Download(paced, server.RawAddress(), folder.path());
        Print("ser2net raw, loopback:", raw);
        server.WaitUntilDeviceFree();
        rfc2217 = Download(paced, server.Rfc2217Address(), folder.path());
        Print("ser2net RFC 2217, loopback:", rfc2217);
    }
    const double localRatio = local.seconds / local.WireSeconds();
    std::printf("%28s raw: %+.2f %% of the local ratio; RFC 2217: %+.2f %%\n", "",
                100.0 * (raw.seconds / raw.WireSeconds() - localRatio) / localRatio,
                100.0 * (rfc2217.seconds / rfc2217.WireSeconds() - localRatio) / localRatio);
    paced.Stop();

    QuorvelTest::SimProcess slow({"--baud", QString::number(Baud), "--tcp", "127.0.0.1:0", "--latency-ms",
                                  QString::number(latencyMs)},
                                 scenario);
    const Figures far = Download(slow, slow.PortPath(), folder.path());
    char title[64];
    std::snprintf(title, sizeof title, "simulator TCP, %d ms each way:", latencyMs);
    Print(title, far);
    const double perBlock = 1000.0 * far.seconds / far.blocks;
    const double wirePerBlock = 1000.0 * far.WireSeconds() / far.blocks;
    std::printf("%28s %u blocks: %.1f ms a block, %.1f ms of it wire time, %.1f ms over it "
                "(one round trip is %d ms)\n",
                "", far.blocks, perBlock, wirePerBlock, perBlock - wirePerBlock, 2 * latencyMs);
    return 0;
}
