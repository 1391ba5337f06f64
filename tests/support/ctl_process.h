#pragma once

// vzr40ctl run by a test: the program at VZR40CTL_PATH, which the test's
// CMakeLists defines.

#include <cstdint>
#include <functional>

#include <QProcess>
#include <QtTest>

#include "common/tick.h"

// Starts vzr40ctl with Args, its ports looked for in PortDir.
inline void StartVzr40ctl(QProcess &Process, const QString &PortDir, const QStringList &Args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VZR40_PORT_DIR"), PortDir);
    Process.setProcessEnvironment(env);
    Process.start(QStringLiteral(VZR40CTL_PATH), Args);
    QVERIFY(Process.waitForStarted(10000));
}

// Reads lines of the process's current read channel until Match takes one;
// false when the process ended or TimeoutMs passed first.
inline bool WaitForLine(QProcess &Process, const std::function<bool(const QByteArray &Line)> &Match, int TimeoutMs)
{
    const std::uint32_t start = GetTickCount32();
    for (;;) {
        while (Process.canReadLine()) {
            if (Match(Process.readLine()))
                return true;
        }
        const std::uint32_t spent = TickDiff(start);
        if (spent > std::uint32_t(TimeoutMs) || Process.state() == QProcess::NotRunning)
            return false;
        Process.waitForReadyRead(int(std::uint32_t(TimeoutMs) - spent));
    }
}
