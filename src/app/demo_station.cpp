/*
 * Runs the simulator as a child process, learns its address from the first line it prints, and
 * ends it again. Start calls Stop first, so a second Start replaces the earlier process rather
 * than leaving it running. FUrl is set only once the "ready" line has arrived, and Stop clears it.
 * The destructor calls Stop, which closes the child's standard input and kills it if it has not
 * left within two seconds.
 */
#include "app/demo_station.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include "common/utility.h"

namespace {

// A door station worth looking at: some cards to back up and monitors that
// answer the online check.
const QStringList DemoArguments {
    QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
    QStringLiteral("--quit-at-eof"),
    QStringLiteral("--cards"), QStringLiteral("24"),
    QStringLiteral("--online"), QStringLiteral("1-6,9,12"),
};

} // namespace

TDemoStation::TDemoStation() = default;

TDemoStation::~TDemoStation()
{
    Stop();
}

QString TDemoStation::SimulatorPath()
{
#ifdef Q_OS_WIN
    return AppPath() + QStringLiteral("vzr40-sim.exe");
#else
    return AppPath() + QStringLiteral("vzr40-sim");
#endif
}

bool TDemoStation::Start(QString &Error)
{
    Stop();
    const QString program = SimulatorPath();
    if (!QFileInfo(program).isFile()) {
        Error = QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(program));
        return false;
    }
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(program);
    FProcess->setArguments(DemoArguments);
    // Its complaints would go nowhere useful; what matters is its first line.
    FProcess->setProcessChannelMode(QProcess::SeparateChannels);
    FProcess->start();
    // A program that cannot be started gives the path and the reason; FProcess is dropped, so
    // Running stays false.
    if (!FProcess->waitForStarted(StartLimitMs)) {
        Error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(program), FProcess->errorString());
        FProcess.reset();
        return false;
    }
    // "ready socket://127.0.0.1:PORT"
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (!FProcess->canReadLine()
            && !FProcess->waitForReadyRead(int(std::max<qint64>(1, StartLimitMs - timer.elapsed())))) {
            const QString said = QString::fromLocal8Bit(FProcess->readAllStandardError()).trimmed();
            // On a timeout, anything the simulator wrote to standard error is the better report,
            // so it is used when present.
            Error = said.isEmpty() ? QStringLiteral("the simulator did not start within %1 s").arg(StartLimitMs / 1000)
                                   : said;
            Stop();
            return false;
        }
        // A line is taken only when it is whole; a partial one stays buffered until its newline
        // arrives.
        if (FProcess->canReadLine())
            line = FProcess->readLine();
    }
    const QString text = QString::fromLocal8Bit(line).trimmed();
    if (!text.startsWith(QLatin1String("ready socket://"))) {
        Error = QStringLiteral("the simulator said \"%1\"").arg(text);
        Stop();
        return false;
    }
    FUrl = text.mid(6);
    return true;
}

bool TDemoStation::Running() const
{
    return FProcess && FProcess->state() == QProcess::Running;
}

void TDemoStation::Stop()
{
    if (!FProcess)
        return;
    // End of input is the simulator's sign to leave.
    FProcess->closeWriteChannel();
    // If it has not left two seconds after its input closed, it is killed and given two more
    // seconds.
    if (!FProcess->waitForFinished(2000)) {
        FProcess->kill();
        FProcess->waitForFinished(2000);
    }
    FProcess.reset();
    FUrl.clear();
}
