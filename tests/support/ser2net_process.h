#pragma once

// ser2net, the free device server, in front of a serial device for a test or
// a benchmark: raw TCP on one loopback port, Telnet with RFC 2217 on
// another, both free ports chosen here so that tests running side by side
// do not meet.

#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "common/tick.h"
#include "support/tcp_relay.h"

class TSer2net {
public:
    ~TSer2net() { Stop(); }

    static QString Program() { return QStandardPaths::findExecutable(QStringLiteral("ser2net")); }

    // Device: the serial device (a simulator's COMn link); Folder: where its
    // configuration is written. Raw and Telnet: the ports to listen on, to
    // start again where it was; 0 chooses free ones.
    bool Start(const QString &Device, const QString &Folder, QString *Error, int Raw = 0, int Telnet = 0)
    {
        if (Program().isEmpty()) {
            *Error = QStringLiteral("ser2net is not installed (scripts/setup.sh installs it)");
            return false;
        }
        // A port taken between choosing and binding makes ser2net fail;
        // another pair is tried then.
        for (int attempt = 0; attempt < 5; ++attempt) {
            RawPort = Raw ? Raw : FreeLoopbackPort();
            TelnetPort = Telnet ? Telnet : FreeLoopbackPort();
            if (RawPort == TelnetPort)
                continue;
            const QString config = Folder + QStringLiteral("/ser2net.yaml");
            QFile file(config);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *Error = QStringLiteral("cannot write %1").arg(config);
                return false;
            }
            file.write(Config(Device, RawPort, TelnetPort).toUtf8());
            file.close();
            FProcess = std::make_unique<QProcess>();
            FProcess->setProcessChannelMode(QProcess::MergedChannels);
            FProcess->start(Program(), {QStringLiteral("-n"), QStringLiteral("-c"), config});
            if (!FProcess->waitForStarted(10000)) {
                *Error = QStringLiteral("ser2net did not start: %1").arg(FProcess->errorString());
                return false;
            }
            if (Listening(RawPort) && Listening(TelnetPort))
                return true;
            *Error = QStringLiteral("ser2net did not listen: %1").arg(QString::fromLocal8Bit(FProcess->readAll()));
            Stop();
        }
        return false;
    }

    void Stop()
    {
        if (!FProcess)
            return;
        FProcess->terminate();
        if (!FProcess->waitForFinished(5000)) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
        FProcess.reset();
    }

    // The configuration the README shows, on the loopback.
    static QString Config(const QString &Device, int Raw, int Telnet)
    {
        return QStringLiteral(
                   "%YAML 1.1\n"
                   "---\n"
                   "connection: &vzr40raw\n"
                   "  accepter: tcp,127.0.0.1,%2\n"
                   "  connector: serialdev,%1,9615n81,local\n"
                   "  options:\n"
                   "    kickolduser: true\n"
                   "connection: &vzr40rfc2217\n"
                   "  accepter: telnet(rfc2217),tcp,127.0.0.1,%3\n"
                   "  connector: serialdev,%1,9615n81,local\n"
                   "  options:\n"
                   "    kickolduser: true\n")
            .arg(Device)
            .arg(Raw)
            .arg(Telnet);
    }

    int RawPort = 0;
    int TelnetPort = 0;

private:
    // Whether something listens there, without connecting (a connection
    // would make ser2net open the device): the kernel's table of sockets.
    bool Listening(int Port) const
    {
        const std::uint32_t start = GetTickCount32();
        const QString hex = QStringLiteral(":%1 ").arg(Port, 4, 16, QLatin1Char('0')).toUpper();
        while (TickDiff(start) < 10000 && FProcess->state() == QProcess::Running) {
            QFile table(QStringLiteral("/proc/net/tcp"));
            if (table.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : table.readAll().split('\n')) {
                    // local_address then remote, then the state; 0A listens.
                    const QList<QByteArray> f = line.simplified().split(' ');
                    if (f.size() > 3 && f[1].endsWith(hex.trimmed().toLatin1()) && f[3] == "0A")
                        return true;
                }
            }
            QThread::msleep(20);
        }
        return false;
    }

    std::unique_ptr<QProcess> FProcess;
};
