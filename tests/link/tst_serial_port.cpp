/*
 * Tests the serial port layer: the map from a COM number to a device path, and TMy485Comm opened
 * on a pseudo-terminal pair whose slave is linked as COMn in a temporary folder. The variable
 * VZR40_PORT_DIR points the map at that folder, so each test creates its own links there and
 * cleanup removes them and resets the variable before the next one. Opening, raw line settings,
 * reading, purging, waits ended by a wake event, a second open of the same port, stalled writes, a
 * bounded close, a never-opened port and a hang-up of the other side are each checked with their
 * error codes and texts.
 */
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "common/tick.h"
#include "common/utility.h"
#include "protocol/port_map.h"
#include "protocol/serial_port.h"
#include "protocol/wake_event.h"
#include "pty_pair.h"

namespace {

// Polls every 5 ms until at least Count bytes are buffered, and gives false once TimeoutMs has
// passed; bytes written on the pty reach the port after a delay, so tests wait here before reading
// or counting.
bool WaitInCount(TMy485Comm &Port, int Count, int TimeoutMs)
{
    const std::uint32_t start = GetTickCount32();
    while (TickDiff(start) < std::uint32_t(TimeoutMs)) {
        if (Port.InCount() >= Count)
            return true;
        QThread::msleep(5);
    }
    return false;
}

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // Where a test puts the COMn link; while VZR40_PORT_DIR names this folder the map looks here
    // first.
    QString Link(int Port) const { return FDir.path() + QStringLiteral("/COM%1").arg(Port); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Set before any test so the map resolves ports through the temporary folder.
        qputenv("VZR40_PORT_DIR", FDir.path().toLocal8Bit());
    }

    void cleanup()
    {
        // QDir::System is needed so that dangling links, which some tests leave, are listed and
        // removed too.
        const QStringList entries = QDir(FDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &e : entries)
            QFile::remove(FDir.filePath(e));
        // portMap changes or unsets the variable, so it is set back to the folder for the next
        // test.
        qputenv("VZR40_PORT_DIR", FDir.path().toLocal8Bit());
    }

    void portMap_data()
    {
        QTest::addColumn<QString>("envDir");     // "<tmp>" stands for the temporary folder
        QTest::addColumn<QString>("linkName");   // created in <tmp> as a link to /dev/null
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        // A link in the folder wins; without one port N maps to /dev/ttyUSB(N-1), so 5 gives
        // ttyUSB4 and 255 gives ttyUSB254; 0 and 256 give an empty path, which makes 1 to 255 the
        // valid range.
        QTest::newRow("link wins") << "<tmp>" << "COM3" << 3 << "<tmp>/COM3";
        QTest::newRow("trailing slash") << "<tmp>/" << "COM3" << 3 << "<tmp>/COM3";
        QTest::newRow("no link") << "<tmp>" << "COM3" << 5 << "/dev/ttyUSB4";
        QTest::newRow("port 1") << "<tmp>" << "" << 1 << "/dev/ttyUSB0";
        QTest::newRow("highest") << "<tmp>" << "" << 255 << "/dev/ttyUSB254";
        QTest::newRow("zero") << "<tmp>" << "" << 0 << "";
        QTest::newRow("too high") << "<tmp>" << "" << 256 << "";
        QTest::newRow("program folder") << "" << "" << 2 << "<app>ports/COM2";
    }
    void portMap()
    {
        QFETCH(QString, envDir);
        QFETCH(QString, linkName);
        QFETCH(int, port);
        QFETCH(QString, path);
        if (!linkName.isEmpty())
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), FDir.filePath(linkName)));
        envDir.replace(QStringLiteral("<tmp>"), FDir.path());
        path.replace(QStringLiteral("<tmp>"), FDir.path());
        // With no variable the map looks in the ports folder under AppPath(), which the expected
        // "<app>ports/COM2" shows ends in a slash.
        if (envDir.isEmpty()) {
            qunsetenv("VZR40_PORT_DIR");
            // The program's own ports folder, with a link the map must find.
            QTemporaryDir app;
            SetAppPathForTesting(app.path());
            QVERIFY(QDir(app.path()).mkdir(QStringLiteral("ports")));
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), app.path() + QStringLiteral("/ports/COM2")));
            path.replace(QStringLiteral("<app>"), AppPath());
            QCOMPARE(PortDevicePath(port), path);
            // Reset so later tests do not use a folder that goes away with app at the end of this
            // block.
            SetAppPathForTesting(QString());
            return;
        }
        qputenv("VZR40_PORT_DIR", envDir.toLocal8Bit());
        QCOMPARE(PortDevicePath(port), path);
    }

    void danglingLinkIsMissingPort()
    {
        // The link points at a name that does not exist; the map still picks it, and opening it
        // then fails as no such port.
        QVERIFY(QFile::link(FDir.filePath(QStringLiteral("gone")), Link(2)));
        QCOMPARE(PortDevicePath(2), Link(2));
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("target");   // what COM2 points to; empty: no entry at all
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dangling link") << "<tmp>/gone" << 2 << int(TPortError::NoSuchPort) << "no such port";
        QTest::newRow("not a tty") << "/dev/null" << 2 << int(TPortError::Other) << "not a serial port";
        QTest::newRow("regular file") << "<file>" << 2 << int(TPortError::Other) << "not a serial port";
        QTest::newRow("number out of range") << "" << 0 << int(TPortError::NoSuchPort) << "no such port";
    }
    void openFails()
    {
        QFETCH(QString, target);
        QFETCH(int, port);
        QFETCH(int, error);
        QFETCH(QString, reason);
        // For this row a plain file is created and COM2 is linked to it.
        if (target == QLatin1String("<file>")) {
            QFile f(FDir.filePath(QStringLiteral("plain")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            target = f.fileName();
        }
        target.replace(QStringLiteral("<tmp>"), FDir.path());
        // An empty target makes no link; with port 0 the map gives no path at all.
        if (!target.isEmpty())
            QVERIFY(QFile::link(target, Link(2)));

        TMy485Comm comm;
        comm.SetComPort(std::uint8_t(port));
        QVERIFY(!comm.Open());
        QVERIFY(!comm.Opened());
        QCOMPARE(comm.Handle(), std::intptr_t(-1));
        QCOMPARE(int(comm.LastError()), error);
        // The error text has the form "COMn (path): reason".
        QVERIFY2(comm.LastErrorText().startsWith(QStringLiteral("COM%1 (").arg(port)), qPrintable(comm.LastErrorText()));
        QVERIFY2(comm.LastErrorText().endsWith(QStringLiteral("): ") + reason), qPrintable(comm.LastErrorText()));
    }

    void openConfiguresRawPort()
    {
        TPtyPair pty;
        QVERIFY(pty.IsOpen());
        QVERIFY(pty.LinkAs(Link(1)));
        // What a terminal program may have left: hardware and software flow
        // control, under which a converter that does not drive CTS takes
        // nothing.
        {
            // Opened straight through the slave path to leave settings behind as another program
            // might; the second TCGETS2 confirms the pty kept CRTSCTS, so the checks below show
            // that Open clears it.
            const int fd = ::open(QFile::encodeName(pty.SlavePath()).constData(), O_RDWR | O_NOCTTY);
            QVERIFY(fd >= 0);
            termios2 left {};
            QCOMPARE(::ioctl(fd, TCGETS2, &left), 0);
            left.c_cflag |= CRTSCTS;
            left.c_iflag |= IXON | IXOFF;
            QCOMPARE(::ioctl(fd, TCSETS2, &left), 0);
            QCOMPARE(::ioctl(fd, TCGETS2, &left), 0);
            ::close(fd);
            QVERIFY(left.c_cflag & CRTSCTS);
        }
        TMy485Comm comm;
        comm.SetComPort(1);
        QVERIFY2(comm.Open(), qPrintable(comm.LastErrorText()));
        QVERIFY(comm.Opened());
        QCOMPARE(int(comm.LastError()), int(TPortError::None));
        QVERIFY(comm.LastErrorText().isEmpty());

        // Opening an already open port returns false but keeps the open handle.
        const std::intptr_t handle = comm.Handle();
        QVERIFY(!comm.Open());
        QVERIFY(comm.Opened());
        QCOMPARE(comm.Handle(), handle);

        // Raw 8N1: eight data bits, no parity, one stop bit, no canonical mode, echo, signals,
        // output processing, CR translation or flow control, and CLOCAL set so modem lines are
        // ignored.
        termios2 tio {};
        QCOMPARE(::ioctl(int(comm.Handle()), TCGETS2, &tio), 0);
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
        QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(tio.c_iflag & (IXON | IXOFF | ICRNL), tcflag_t(0));
        QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
        QVERIFY(tio.c_cflag & CLOCAL);

        // Every byte value crosses unchanged both ways.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QVERIFY(pty.Write(all));
        QVERIFY(WaitInCount(comm, 256, 5000));
        QByteArray got;
        char buf[512];
        // Reads may return the 256 bytes in several pieces; each wait is bounded at 2 s.
        while (got.size() < 256) {
            QCOMPARE(comm.WaitInput(2000), TMy485Comm::TWaitResult::Input);
            got.append(buf, comm.ReadBytes(buf, int(sizeof buf)));
        }
        QCOMPARE(got, all);

        QVERIFY(comm.PutString(all));
        QCOMPARE(pty.Read(256, 5000), all);
    }

    void inputCountReadAndPurge()
    {
        TPtyPair pty;
        QVERIFY(pty.LinkAs(Link(1)));
        TMy485Comm comm;
        comm.SetComPort(1);
        QVERIFY(comm.Open());
        QVERIFY(!comm.CharReady());
        // Three bytes arrive; ReadChar takes 0x0B, leaving InCount at 2, and Purge throws the
        // other two away.
        QVERIFY(pty.Write(QByteArray::fromHex("0B0203")));
        QVERIFY(WaitInCount(comm, 3, 5000));
        QVERIFY(comm.CharReady());
        QCOMPARE(comm.ReadChar(), std::uint8_t(0x0B));
        QCOMPARE(comm.InCount(), 2);
        comm.Purge();
        QCOMPARE(comm.InCount(), 0);
        // Nothing waiting: the read gives up after its short wait.
        const std::uint32_t start = GetTickCount32();
        // With nothing buffered ReadChar returns 0 after at least ReadCharWaitMs, less 5 ms of
        // timer slack, and the port stays open.
        QCOMPARE(comm.ReadChar(), std::uint8_t(0));
        QVERIFY(TickDiff(start) >= std::uint32_t(TMy485Comm::ReadCharWaitMs) - 5);
        QVERIFY(comm.Opened());
    }

    void waitEndsOnWake()
    {
        TPtyPair pty;
        QVERIFY(pty.LinkAs(Link(1)));
        TMy485Comm comm;
        comm.SetComPort(1);
        QVERIFY(comm.Open());
        TWakeEvent wake;
        // Without a signal the 20 ms wait simply times out.
        QCOMPARE(comm.WaitInput(20, &wake), TMy485Comm::TWaitResult::TimeOut);
        // Signals before the wait end it, once; drained, the wait goes on.
        wake.Signal();
        wake.Signal();
        QCOMPARE(comm.WaitInput(10000, &wake), TMy485Comm::TWaitResult::Wake);
        wake.Drain();
        QCOMPARE(comm.WaitInput(20, &wake), TMy485Comm::TWaitResult::TimeOut);
    }

    void secondOpenIsBusy()
    {
        TPtyPair pty;
        QVERIFY(pty.LinkAs(Link(1)));
        TMy485Comm first;
        first.SetComPort(1);
        QVERIFY(first.Open());
        TMy485Comm second;
        second.SetComPort(1);
        QVERIFY(!second.Open());
        QCOMPARE(int(second.LastError()), int(TPortError::Busy));
        // The busy text names the link path in the same "COMn (path): reason" form.
        QCOMPARE(second.LastErrorText(), QStringLiteral("COM1 (%1): busy (held by another program)").arg(Link(1)));
        first.Close();
        // Once the first holder closes, the object that failed can open the port.
        QVERIFY2(second.Open(), qPrintable(second.LastErrorText()));
    }

    // A converter that takes nothing: the write gives up after its wire
    // time and margin, says why, and the port stays open; once the data
    // moves again, the reason goes.
    void stalledWriteSaysWhy()
    {
        TPtyPair pty;
        QVERIFY(pty.LinkAs(Link(1)));
        TMy485Comm comm;
        comm.SetComPort(1);
        QVERIFY(comm.Open());
        // FillSlaveOutput writes until the pty takes no more, so the next write cannot move.
        QVERIFY(pty.FillSlaveOutput() > 0);
        QVERIFY(!comm.PutString(QByteArray::fromHex("0A")));
        QCOMPARE(int(comm.LastError()), int(TPortError::Stalled));
        QVERIFY(comm.Opened());
        QCOMPARE(comm.LastErrorText(),
                 QStringLiteral("COM1 (%1): the converter does not take data (hardware flow control?)").arg(Link(1)));

        // Draining lets data move again; a write that succeeds clears both the error and its text.
        pty.Drain();
        QVERIFY(comm.PutString(QByteArray::fromHex("0A")));
        QCOMPARE(int(comm.LastError()), int(TPortError::None));
        QVERIFY(comm.LastErrorText().isEmpty());
        // Behind what was left of the filling.
        QByteArray got;
        // The 0x0A comes after what was left of the filling, so reads of up to 64 KiB with 50 ms
        // waits go on for at most 200 rounds until it shows.
        for (int i = 0; i < 200 && !got.endsWith('\x0A'); ++i)
            got += pty.Read(1 << 16, 50);
        QVERIFY(got.endsWith('\x0A'));
    }

    // A close that does not come back (a driver that never finishes a
    // cancelled read) is left behind after its limit; one that does is
    // waited for.
    void closeIsBounded_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("close returns") << false;
        QTest::newRow("close never returns") << true;
    }
    void closeIsBounded()
    {
        QFETCH(bool, hangs);
        // The hanging callable waits on this promise; the shared state and the flag are copied
        // into it by value, so they outlive this test function if the callable is still running
        // after CloseWithin has given up at 200 ms.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto closed = std::make_shared<std::atomic<bool>>(false);
        const bool ended = CloseWithin(
            [released, closed, hangs] {
                if (hangs)
                    released.wait();
                *closed = true;
            },
            200);
        QCOMPARE(ended, !hangs);
        QCOMPARE(closed->load(), !hangs);
        // The close left behind still ends once its driver lets go.
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(closed->load(), 10000);
    }

    void closedPortDoesNothing()
    {
        // A port that was never opened: every call fails or gives zero at once, WaitInput reports
        // Closed rather than waiting, and Close leaves LastError at None.
        TMy485Comm comm;
        QVERIFY(!comm.Opened());
        QVERIFY(!comm.CharReady());
        QCOMPARE(comm.InCount(), 0);
        QCOMPARE(comm.ReadChar(), std::uint8_t(0));
        QVERIFY(!comm.PutString(QByteArray("\x0A", 1)));
        QCOMPARE(comm.WaitInput(1000), TMy485Comm::TWaitResult::Closed);
        comm.Close();
        QCOMPARE(int(comm.LastError()), int(TPortError::None));
    }

    void hangUpClosesAtOnce_data()
    {
        QTest::addColumn<QString>("noticedBy");
        QTest::newRow("waiting for input") << "wait";
        QTest::newRow("input count") << "count";
        QTest::newRow("writing") << "write";
    }
    void hangUpClosesAtOnce()
    {
        QFETCH(QString, noticedBy);
        TMy485Comm comm;
        comm.SetComPort(1);
        {
            // The pair is destroyed at the end of this block, hanging up the side the port still
            // holds open.
            TPtyPair pty;
            QVERIFY(pty.LinkAs(Link(1)));
            QVERIFY(comm.Open());
        }
        // Whichever call notices the hang-up first, the port closes itself, its handle becomes -1
        // and the error is Lost.
        if (noticedBy == QLatin1String("wait")) {
            const std::uint32_t start = GetTickCount32();
            QCOMPARE(comm.WaitInput(10000), TMy485Comm::TWaitResult::Closed);
            // The wait ends well before its 10 s limit instead of running it out.
            QVERIFY(TickDiff(start) < 5000);
        } else if (noticedBy == QLatin1String("count")) {
            QVERIFY(!comm.CharReady());
        } else {
            QVERIFY(!comm.PutString(QByteArray::fromHex("0A")));
        }
        QVERIFY(!comm.Opened());
        QCOMPARE(comm.Handle(), std::intptr_t(-1));
        QCOMPARE(int(comm.LastError()), int(TPortError::Lost));
        QVERIFY(comm.LastErrorText().contains(QStringLiteral("lost")));

        // The port is missing now; once it is back it opens again.
        QVERIFY(!comm.Open());
        TPtyPair again;
        QVERIFY(again.LinkAs(Link(1)));
        QVERIFY2(comm.Open(), qPrintable(comm.LastErrorText()));
    }
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serial_port.moc"
