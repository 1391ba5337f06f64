// A 1000-card backup and an Upload through each way to the door station:
// the pseudo-terminal, ser2net raw, ser2net RFC 2217, and ser2net behind a
// relay that adds a round trip of 100 ms. The simulator is paced at 9615
// baud; each figure is the elapsed time over the wire time of every byte
// exchanged (10 bits a byte), vzr40ctl's start included.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "sim/door_station_sim.h"
#include "support/ser2net_process.h"
#include "support/tcp_relay.h"

namespace {

// Result of one vzr40ctl run. Ok holds only when the process ended within 600,000 ms with a normal
// exit and code 0. Seconds includes the process start-up. WireSeconds covers the bytes the
// simulator sent and received during that run alone.
struct TFigure {
    bool Ok = false;
    double Seconds = 0;
    double WireSeconds = 0;
};

// Both byte counters are read before the process starts, so only this run's traffic counts. The
// port directory reaches the child through VZR40_PORT_DIR, and Args follow "--port Port --quiet".
// For example, 9615 bytes give 9615 × 10 / 9615 = 10 s of wire time.
TFigure Measure(TDoorStationSim &Sim, const QString &PortDir, const QString &Port, const QStringList &Args)
{
    const quint64 written = Sim.BytesWritten();
    const quint64 read = Sim.BytesRead();
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VZR40_PORT_DIR"), PortDir);
    ctl.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    ctl.start(QStringLiteral(VZR40CTL_PATH), QStringList {QStringLiteral("--port"), Port, QStringLiteral("--quiet")} + Args);
    TFigure f;
    f.Ok = ctl.waitForFinished(600000) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
    f.Seconds = double(timer.nsecsElapsed()) / 1e9;
    const quint64 bytes = (Sim.BytesWritten() - written) + (Sim.BytesRead() - read);
    f.WireSeconds = double(bytes) * 10.0 / 9615.0;
    // A failed run names its port and arguments and passes on the child's standard error.
    if (!f.Ok)
        std::fprintf(stderr, "%s %s: %s\n", qPrintable(Port), qPrintable(Args.join(QLatin1Char(' '))),
                     ctl.readAllStandardError().constData());
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The child copies this process's environment in Measure, so vzr40ctl's data directory also
    // lands inside the temporary directory.
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
    TSimOptions options;
    options.PortDir = dir.path();
    options.Port = 1;
    options.Pace = true;
    options.Cards = 1000;
    TDoorStationSim sim(options);
    QString why;
    if (!sim.Start(&why)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(why));
        return 1;
    }
    TSer2net ser2net;
    // ser2net serves the simulator's link path; its raw and telnet ports give the second and third
    // paths.
    if (!ser2net.Start(sim.LinkPath(), dir.path(), &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // The relay listens on its own port and forwards to ser2net's raw port; the table below labels
    // this path a 100 ms round trip.
    TTcpRelay relay(ser2net.RawPort, TTcpRelay::TOptions {50, false});
    if (!relay.Start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }

    // Each entry is the --port argument for one path: "1" is the pseudo-terminal of simulator port
    // 1, and the others are socket or RFC 2217 addresses.
    const struct {
        const char *Name;
        QString Port;
    } paths[] = {
        {"pseudo-terminal", QStringLiteral("1")},
        {"ser2net raw", QStringLiteral("socket://127.0.0.1:%1").arg(ser2net.RawPort)},
        {"ser2net RFC 2217", QStringLiteral("rfc2217://127.0.0.1:%1").arg(ser2net.TelnetPort)},
        {"relay, 100 ms round trip", QStringLiteral("socket://127.0.0.1:%1").arg(relay.Port())},
    };
    // Each group of three columns is 9 + 1 + 9 + 1 + 8 = 28 characters, so each heading centres
    // over its three figures.
    std::printf("%-26s %28s %28s\n", "", "1000-card backup", "Upload");
    std::printf("%-26s %9s %9s %8s %9s %9s %8s\n", "path", "s", "wire s", "ratio", "s", "wire s", "ratio");
    for (const auto &path : paths) {
        // Backup and Upload run one after the other on the same path, and each path overwrites the
        // same two files.
        const TFigure backup = Measure(sim, dir.path(), path.Port,
                                       {QStringLiteral("cards"), QStringLiteral("backup"), dir.filePath(QStringLiteral("b.acd"))});
        const TFigure upload = Measure(sim, dir.path(), path.Port,
                                       {QStringLiteral("upload"), QStringLiteral("-o"), dir.filePath(QStringLiteral("u.ddx"))});
        std::printf("%-26s %9.2f %9.2f %8.2f %9.2f %9.2f %8.2f%s\n", path.Name, backup.Seconds, backup.WireSeconds,
                    backup.Seconds / backup.WireSeconds, upload.Seconds, upload.WireSeconds,
                    upload.Seconds / upload.WireSeconds, backup.Ok && upload.Ok ? "" : "  (failed)");
        // Each path takes long, so its row is flushed at once even when stdout is a pipe.
        std::fflush(stdout);
    }
    // Failed runs only mark their row with "(failed)"; the exit code stays 0.
    return 0;
}
