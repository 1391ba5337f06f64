/*
 * Tests the simulator program in two ways: through its argument parser called in-process, and as a
 * child process. Parsing and usage-error cases are checked against ParseSimArgs and then against
 * the program's exit code and standard error. The remaining tests launch the program and wait for
 * its "ready <link>" line. They then drive the simulated device through TSimHost over that link
 * while typing commands on standard input. Finally they check the replies, the link's lifetime,
 * and the saved state. All tests share one temporary directory, FDir, for port links and state
 * files.
 */
#include <QtTest>

#include <memory>

#include "protocol/frame_codec.h"
#include "sim/sim_args.h"
#include "sim/sim_state.h"
#include "sim_host.h"

namespace {

// Spaces are removed before decoding, so "30 35" yields the two bytes 0x30 0x35.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// The simulator is expected to sit next to the test executable.
QString SimProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vzr40-sim");
}

// Polls in 50 ms steps until a whole line is buffered or the timeout passes. On timeout it returns
// whatever partial text readLine gives, often empty, so a silent program shows up as a failed
// comparison rather than a hang.
QString ReadLine(QProcess &P, int TimeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!P.canReadLine() && t.elapsed() < TimeoutMs)
        P.waitForReadyRead(50);
    return QString::fromLocal8Bit(P.readLine()).trimmed();
}

} // namespace

// FDir lives as long as this object, so every test function writes into the same directory and
// uses its own file names and ports.
class TestSimProgram : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // Starts the program and waits for its ready line; returns the link.
    QString Launch(QProcess &P, QStringList Args)
    {
        P.setProgram(SimProgram());
        P.setArguments(Args);
        P.start();
        // An empty result tells callers the launch failed; they compare the link or check isEmpty.
        if (!P.waitForStarted(5000))
            return QString();
        const QString line = ReadLine(P);
        // "ready " is six characters, so mid(6) is the link path; any other first line yields an
        // empty string.
        return line.startsWith(QLatin1String("ready ")) ? line.mid(6) : QString();
    }

    // The command channel answers one line per command, so each reply must be read before the next
    // command is sent.
    QString Say(QProcess &P, const QByteArray &Line)
    {
        P.write(Line + '\n');
        return ReadLine(P);
    }

private slots:
    void parseArgs_data()
    {
        QTest::addColumn<QStringList>("args");
        // The check column lists space-separated key=value pairs, and only those keys are
        // compared, so each row checks just the fields it sets.
        QTest::addColumn<QString>("check");   // a field and its expected value
        QTest::newRow("defaults") << QStringList {} << QStringLiteral("port=1 cards=-1 seed=1 pace=0 usb=0");
        QTest::newRow("port, equals form") << QStringList {QStringLiteral("--port=7")} << QStringLiteral("port=7");
        // Expects ranges to expand in order, the repeated 4 to be dropped, and first-seen order to
        // be kept.
        QTest::newRow("online list") << QStringList {QStringLiteral("--online"), QStringLiteral("3-5,1,4,32")}
                                     << QStringLiteral("online=3,4,5,1,32");
        // Repeated --fault options add up, and a bare flag such as stuff counts as 1.
        QTest::newRow("faults add up") << QStringList {QStringLiteral("--fault"), QStringLiteral("drop-ack=0.25"),
                                                       QStringLiteral("--fault=stuff"), QStringLiteral("--fault"),
                                                       QStringLiteral("slow-reply=300")}
                                       << QStringLiteral("dropack=0.25 stuff=1 slow=300");
        // A --pace with no value acts as a flag set to 1; the seed is the largest unsigned 32-bit
        // value.
        QTest::newRow("the rest") << QStringList {QStringLiteral("--cards"), QStringLiteral("1000"), QStringLiteral("--pace"),
                                                  QStringLiteral("--seed"), QStringLiteral("4294967295"),
                                                  QStringLiteral("--serial"), QStringLiteral("9876543210")}
                                  << QStringLiteral("cards=1000 pace=1 seed=4294967295 serial=9876543210");
        QTest::newRow("converter model") << QStringList {QStringLiteral("--usb-latency"), QStringLiteral("16")}
                                         << QStringLiteral("usb=16 pace=0");
    }
    void parseArgs()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, check);
        TSimArgs a;
        QString error;
        QVERIFY2(ParseSimArgs(args, a, &error), qPrintable(error));
        const TSimOptions &o = a.Options;
        QStringList online;
        // Online is joined in stored order, so the order itself is part of the check.
        for (int n : o.Online)
            online << QString::number(n);
        const QMap<QString, QString> got {
            {QStringLiteral("port"), QString::number(o.Port)},
            {QStringLiteral("cards"), QString::number(o.Cards)},
            {QStringLiteral("seed"), QString::number(o.Seed)},
            {QStringLiteral("pace"), QString::number(o.Pace)},
            {QStringLiteral("usb"), QString::number(o.UsbLatencyMs)},
            {QStringLiteral("online"), online.join(QLatin1Char(','))},
            {QStringLiteral("dropack"), QString::number(o.Faults.DropAck)},
            {QStringLiteral("stuff"), QString::number(o.Faults.Stuff)},
            {QStringLiteral("slow"), QString::number(o.Faults.SlowReplyMs)},
            {QStringLiteral("serial"), o.Serial},
        };
        // section(..., 1) returns everything after the first '='. A key missing from got yields an
        // empty string, so a typo in check fails the comparison.
        for (const QString &pair : check.split(QLatin1Char(' '))) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(got.value(key), pair.section(QLatin1Char('='), 1));
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        // Text the error message must contain, usually the offending option or value.
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList {QStringLiteral("--colour")} << QStringLiteral("--colour");
        QTest::newRow("port without value") << QStringList {QStringLiteral("--port")} << QStringLiteral("--port");
        QTest::newRow("port 0") << QStringList {QStringLiteral("--port"), QStringLiteral("0")} << QStringLiteral("--port");
        QTest::newRow("1001 cards") << QStringList {QStringLiteral("--cards=1001")} << QStringLiteral("--cards");
        QTest::newRow("short serial") << QStringList {QStringLiteral("--serial"), QStringLiteral("123")} << QStringLiteral("--serial");
        QTest::newRow("long model") << QStringList {QStringLiteral("--model"), QStringLiteral("VZR40-EXTRA-LONG")}
                                    << QStringLiteral("--model");
        QTest::newRow("address 33") << QStringList {QStringLiteral("--online"), QStringLiteral("1-33")} << QStringLiteral("1-33");
        QTest::newRow("reversed range") << QStringList {QStringLiteral("--online"), QStringLiteral("8-1")} << QStringLiteral("8-1");
        QTest::newRow("rate above 1") << QStringList {QStringLiteral("--fault"), QStringLiteral("noise=1.5")} << QStringLiteral("noise");
        QTest::newRow("flag with a value") << QStringList {QStringLiteral("--fault=absent=1")} << QStringLiteral("absent");
        QTest::newRow("unknown fault") << QStringList {QStringLiteral("--fault=melt")} << QStringLiteral("melt");
        QTest::newRow("latency 0") << QStringList {QStringLiteral("--usb-latency=0")} << QStringLiteral("--usb-latency");
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        TSimArgs a;
        QString error;
        QVERIFY(!ParseSimArgs(args, a, &error));
        QVERIFY2(error.contains(mentions), qPrintable(error));

        // The same arguments must also make the real program exit normally with code 2, naming the
        // problem and printing "usage:" on stderr.
        QProcess p;
        p.start(SimProgram(), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(mentions) && err.contains(QLatin1String("usage:")), qPrintable(err));
        // Nothing may reach stdout, so a launcher can never mistake a usage error for a ready
        // line.
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

    void runsCommandsAndQuits()
    {
        const QString save = FDir.filePath(QStringLiteral("saved.json"));
        QProcess p;
        const QString link = Launch(p, {QStringLiteral("--port-dir"), FDir.path(), QStringLiteral("--port"), QStringLiteral("4"),
                                        QStringLiteral("--cards"), QStringLiteral("5"), QStringLiteral("--save-state"), save});
        // The link is <port-dir>/COM<port> and must be a symlink.
        QCOMPARE(link, FDir.path() + QStringLiteral("/COM4"));
        QVERIFY(QFileInfo(link).isSymLink());

        auto host = std::make_unique<TSimHost>(link);
        QVERIFY(host->Poll());
        // Expects the ASCII bytes "05" at offset 2 of the reply after starting with --cards 5.
        QCOMPARE(FrameData(host->Command(0xC0, "0", true).Reply).mid(2, 2), Hex("30 35"));

        QCOMPARE(FrameData(host->Command(0xC9, "0", true).Reply), Hex("30 31"));
        // Each typed command is checked by the device reply that follows it.
        QCOMPARE(Say(p, "card 00001234"), QStringLiteral("ok"));
        QCOMPARE(FrameData(host->Command(0xC8, "0", true).Reply), Hex("30 30304264"));

        QCOMPARE(Say(p, "online 5-6"), QStringLiteral("ok"));
        // Address "06" replies with a trailing '0' while online and '1' after offline 6.
        QCOMPARE(FrameData(host->Command(0x95, Hex("30 36"), true).Reply), Hex("30 36 30"));
        QCOMPARE(Say(p, "offline 6"), QStringLiteral("ok"));
        QCOMPARE(FrameData(host->Command(0x95, Hex("30 36"), true).Reply), Hex("30 36 31"));

        // trace is refused until the host has sent 0x90. Afterwards "trace 2" yields two frames
        // whose second byte is 0x91, and 0x92 is sent once they are read.
        QVERIFY(Say(p, "trace 2").startsWith(QLatin1String("error: not tracing")));
        host->Command(0x90, "0", false);
        QCOMPARE(Say(p, "trace 2"), QStringLiteral("ok"));
        QCOMPARE(host->ReadFrame(1000).mid(1, 1), Hex("91"));
        QCOMPARE(host->ReadFrame(1000).mid(1, 1), Hex("91"));
        host->Command(0x92, "0", false);

        QVERIFY(Say(p, "card 16777215").startsWith(QLatin1String("error:")));
        QVERIFY(Say(p, "jump").startsWith(QLatin1String("error: unknown command")));

        // unplug hangs up the host and removes the link. plug recreates it, and a new TSimHost is
        // needed because the old one saw the hang-up.
        QCOMPARE(Say(p, "unplug"), QStringLiteral("ok"));
        QVERIFY(host->HungUp(1000));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(Say(p, "plug"), QStringLiteral("ok"));
        host = std::make_unique<TSimHost>(link);
        QVERIFY(host->Poll());

        QCOMPARE(Say(p, "save"), QStringLiteral("ok"));
        QVERIFY(QFileInfo::exists(save));
        // The host is reset before quit so the link is closed when the program exits.
        host->Command(0xC2, "0", true);
        host.reset();

        p.write("quit\n");
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        // Quitting must remove the link.
        QVERIFY(!QFileInfo(link).isSymLink());
        TSimState saved;
        QString error;
        QVERIFY2(LoadSimState(save, saved, &error), qPrintable(error));
        // The file is read after quit and has no cards, although one was added before the explicit
        // save. So the state read here reflects the 0xC2 sent after that save. Online keeps 5 from
        // "online 5-6" minus "offline 6".
        QVERIFY(saved.Cards.isEmpty());
        QCOMPARE(saved.Online, QList<int>({5}));
    }

    // Values come from two sources: Model and Online from the state file, and the serial from the
    // command line, which must take precedence.
    void stateFileAndOverrides()
    {
        TSimState s;
        s.Model = QStringLiteral("VZR40-B");
        s.Online = {9};
        const QString file = FDir.filePath(QStringLiteral("in.json"));
        QVERIFY(SaveSimState(s, file, nullptr));
        QProcess p;
        const QString link = Launch(p, {QStringLiteral("--port-dir"), FDir.path(), QStringLiteral("--state"), file,
                                        QStringLiteral("--serial"), QStringLiteral("1111122222")});
        QVERIFY(!link.isEmpty());
        TSimHost host(link);
        const QByteArray info = FrameData(host.Command(0x31, "0", true).Reply);
        // The model is space-padded to ten bytes at offset 36.
        QCOMPARE(info.mid(36, 10), QByteArray("VZR40-B   "));   // from the file
        // At offset 46 come two 0x3B bytes, then the last six digits of 1111122222.
        QCOMPARE(info.mid(46, 8), Hex("3B 3B") + "122222");    // from the command line
        QCOMPARE(FrameData(host.Command(0x95, Hex("30 39"), true).Reply), Hex("30 39 30"));
        // Closing stdin must not stop the program; waitForFinished returning false within 300 ms
        // shows it is still running.
        p.closeWriteChannel();   // no standard input: it keeps serving
        QVERIFY(!p.waitForFinished(300));
        QVERIFY(host.Poll());
        // On Unix, terminate sends SIGTERM; the program must still exit normally with code 0 and
        // remove its link.
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // A state file with the wrong type for Cards must fail with exit code 1, not the usage code 2.
    // The message must name both the field and the file.
    void brokenStateFileFails()
    {
        const QString file = FDir.filePath(QStringLiteral("broken.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"Cards\": 7}");
        f.close();
        QProcess p;
        p.start(SimProgram(), {QStringLiteral("--port-dir"), FDir.path(), QStringLiteral("--state"), file});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(QLatin1String("Cards")) && err.contains(file), qPrintable(err));
    }

    // VZR40_PORT_DIR supplies the directory when --port-dir is absent. "made/here" does not exist
    // beforehand, so the program is expected to create it.
    void portDirFromEnvironment()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VZR40_PORT_DIR"), FDir.filePath(QStringLiteral("made/here")));
        p.setProcessEnvironment(env);
        const QString link = Launch(p, {QStringLiteral("--port"), QStringLiteral("12")});
        QCOMPARE(link, FDir.filePath(QStringLiteral("made/here/COM12")));
        QVERIFY(QFileInfo(link).isSymLink());
        p.write("quit\n");
        QVERIFY(p.waitForFinished(5000));
    }
};

// Runs under QCoreApplication, which SimProgram needs for applicationDirPath; the moc include is
// required because a Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_sim_program.moc"
