// vzr40ctl against the door-station simulator: each command's result on the
// door station and on its files, its exit status and messages, and what a
// pulled converter, a silent station, garbled replies or Ctrl-C leave behind.
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>

#include "common/tick.h"
#include "device/device_data.h"
#include "sim/door_station_sim.h"
#include "support/ctl_process.h"
#include "common/scripted_prompts.h"
#include "support/fake_view.h"
#include "support/pdf_text.h"
#include "support/station_rows.h"
#include "support/test_util.h"
#include "workspace/card_ops.h"
#include "workspace/workspace.h"

namespace {

// Sig is waiting for the process Pid to take it.
bool SignalPending(pid_t Pid, int Sig)
{
    // Reads the kernel's status file of the process; a process that is gone or unreadable counts
    // as having nothing pending.
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // ShdPnd holds signals pending for the whole process and SigPnd those for the thread. Each
        // is a hex mask in which signal n is bit n−1, so SIGINT (2) is mask 0x2. mid(7) skips the
        // seven-character prefix.
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (Sig - 1)))
                return true;
        }
    }
    return false;
}

// A door station with every group set away from the defaults: 32 names and
// 32 user codes, tags, and 40 cards with both master cards.
TSimState Populated()
{
    // Starts from the simulator's defaults and moves the compared fields away from them, so a
    // value that is left unwritten or copied from the wrong group shows up in a comparison.
    TSimState s;
    s.Serial = QStringLiteral("2024000017");
    s.SoftVersion = QStringLiteral("V2.11");
    s.MonTime = 45;
    s.CamSwitchTime = 50;
    s.WaitTime = 35;
    s.TalkTime = 120;
    s.UnlockTime = 7;
    s.MonSpeak = 0;
    s.MonUnLock = 2;
    s.UnlockRelay = 1;
    s.RingNum = 3;
    s.CardMemory = 1;
    s.DoorplateMode = 1;
    s.DSIMTalking = 1;
    s.DSNTTalking = 1;
    s.ToneSelect = 5;
    s.ToneVoluem = 11;
    s.DateMode = 1;
    s.TimeMode = 1;
    s.NameListDisplayMode = 1;
    s.WorkingMode = 1;
    s.DisplayMode = 1;
    s.RoomTableMode = 1;
    s.Unlockcode1 = "4321";
    s.Unlockcode2 = "8765";
    s.InputMode = "12345678";
    s.Language = 3;
    s.TotalCallCount = 120;
    s.SuccCallCount = 97;
    s.UnLockCount = 41;
    s.ProjectName = "Garden Court";
    s.DeviceName = "Block B";
    for (int a = 1; a <= 32; ++a) {
        // "%1" appears twice and is filled by a, then "%2" by the letter 'A' + a % 3. So a = 1
        // gives "[1B]Owner 1" and a = 3 gives "[3A]Owner 3"; the bracket is what the workspace
        // later shows as the room number.
        s.Names[a - 1] = QStringLiteral("[%1%2]Owner %1").arg(a).arg(QChar(u'A' + a % 3)).toLatin1();
        // Entry a pairs 1000 + a with a padded to two digits, so a = 5 gives {"1005", "05"}.
        s.RoomTable.append({QByteArray::number(1000 + a), QByteArray::number(a).rightJustified(2, '0')});
    }
    s.Cards = GeneratedCards(40);
    s.MCardAdd = QStringLiteral("00004242");
    s.MCardDel = QStringLiteral("00004343");
    return s;
}

// The same door station with every group set otherwise.
TSimState Other()
{
    // The serial, versions, language, counters, cards and master cards stay those of Populated, so
    // a download that touched any of them would still show.
    TSimState s = Populated();
    s.MonTime = 20;
    s.CamSwitchTime = 30;
    s.WaitTime = 60;
    s.TalkTime = 60;
    s.UnlockTime = 3;
    s.MonSpeak = 1;
    s.MonUnLock = 0;
    s.UnlockRelay = 0;
    s.RingNum = 4;
    s.CardMemory = 0;
    s.DoorplateMode = 0;
    s.DSIMTalking = 0;
    s.DSNTTalking = 0;
    s.ToneSelect = 9;
    s.ToneVoluem = 2;
    s.DateMode = 0;
    s.TimeMode = 0;
    s.NameListDisplayMode = 0;
    s.WorkingMode = 0;
    s.DisplayMode = 0;
    s.RoomTableMode = 0;
    s.Unlockcode1 = "1111";
    s.Unlockcode2 = "2222";
    s.InputMode = "87654321";
    s.ProjectName = "Old Project";
    s.DeviceName = "Old Block";
    // Every name but the fifth is cleared and the room table is replaced, so a room-table download
    // must bring back all 32 names and entries.
    for (QByteArray &name : s.Names)
        name.clear();
    s.Names[4] = "[5]Someone Else";
    s.RoomTable = {{"77", "05"}, {"78", "06"}};
    return s;
}

// A parameter group downloaded from a device file, as its rows say: the
// file's values for the fields it carries, the door station's own for the
// rest, written with the group's command.
template <class TRow>
void CopyRowGroup(const std::vector<TRow> &Rows, bool (*Write)(TSimState &, const TDevice_VZR40 &),
                  const QString &FileName, TSimState &To)
{
    // The starting record is read from the door station with the parameter commands, so fields the
    // file does not carry keep their door-station values, as the download leaves them.
    TDevice_VZR40 device;
    QVERIFY(ReadParamGroups(To, device));
    TDevice_VZR40 file;
    file.LoadFromFile(FileName);
    for (const TRow &row : Rows) {
        // Rows without a file name are not stored in the device file, so the door station's own
        // value stands.
        if (!row.File.Name)
            continue;
        // A row with Int.Value set is an integer field, otherwise a text field. Its member-pointer
        // getter and setter copy that one field from the file record to the device record.
        if (row.Int.Value)
            (device.*row.Int.Set)((file.*row.Int.Get)());
        else
            (device.*row.Text.Set)((file.*row.Text.Get)());
    }
    // The merged record is written into To with the group's own write command, as the download
    // itself would do.
    QVERIFY(Write(To, device));
}

void CopyParams(const TSimState &, const QString &FileName, TSimState &To)
{
    CopyRowGroup(ParamRows(), &WriteParams, FileName, To);
}

void CopyAdvanced(const TSimState &, const QString &FileName, TSimState &To)
{
    CopyRowGroup(AdvRows(), &WriteAdvParams, FileName, To);
}

// Only the tags come from the file; From is the state the file was uploaded from.
void CopyTags(const TSimState &From, const QString &, TSimState &To)
{
    To.ProjectName = From.ProjectName;
    To.DeviceName = From.DeviceName;
}

void CopyRoomTable(const TSimState &From, const QString &, TSimState &To)
{
    // All 32 names and the room table come from the file; the parameter fields of To stay as they
    // were.
    for (int i = 0; i < 32; ++i)
        To.Names[i] = From.Names[i];
    To.RoomTable = From.RoomTable;
}

// What a download of a group of the device file, written from the door
// station State, leaves on a door station that held To.
using TCopyGroup = void (*)(const TSimState &State, const QString &FileName, TSimState &To);

// One "CardNo UserCode" line per card, in list order: the format that "cards list" prints.
QStringList CardLines(const QList<TSimCard> &Cards)
{
    QStringList lines;
    for (const TSimCard &c : Cards)
        lines << c.CardNo + QLatin1Char(' ') + c.UserCode;
    return lines;
}

// Reduces the received frames to their command codes, in the order received, for counting and
// comparison.
QList<quint8> Codes(const QList<TDoorStationSim::TReceived> &Frames)
{
    QList<quint8> codes;
    for (const auto &f : Frames)
        codes << f.Code;
    return codes;
}

// Frames that change something on the door station.
const QList<quint8> WriteCodes {0x30, 0x33, 0x35, 0x40, 0x82, 0x85, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7};

// Tells whether a run changed anything on the door station, by finding any code from WriteCodes in
// the frames.
bool AnyWrite(const QList<quint8> &Codes)
{
    for (quint8 c : Codes)
        if (WriteCodes.contains(c))
            return true;
    return false;
}

// Exit stays −1 when the process crashed or was killed, so it never equals a real exit code.
struct TRun {
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
};

// What to do to the door station in the middle of an operation.
enum class TFault { Unplug, Silent, Garbled, Interrupt, Terminate };

} // namespace

// Registered so that QTest data columns can carry the function pointer and the enum.
Q_DECLARE_METATYPE(TCopyGroup)
Q_DECLARE_METATYPE(TFault)

class TestCliCommands : public QObject {
    Q_OBJECT

    QTemporaryDir FPortDir;
    // Made anew in init for every test row, so each row's files start in an empty folder.
    std::unique_ptr<QTemporaryDir> FFiles;
    std::unique_ptr<TDoorStationSim> FSim;

    QString File(const QString &Name) const { return FFiles->filePath(Name); }

    // The simulator always serves port 1 in the shared port folder, which matches the "--port 1"
    // that StartCtl passes to every run.
    bool StartSim(const TSimState &State, TSimOptions Options = {})
    {
        Options.PortDir = FPortDir.path();
        Options.Port = 1;
        FSim = std::make_unique<TDoorStationSim>(Options);
        FSim->SetState(State);
        QString error;
        // A failed start is logged with its reason, and the caller's QVERIFY then fails.
        if (!FSim->Start(&error)) {
            qWarning("simulator: %s", qPrintable(error));
            return false;
        }
        return true;
    }

    void StartCtl(QProcess &Process, const QStringList &Args)
    {
        StartVzr40ctl(Process, FPortDir.path(), QStringList {QStringLiteral("--port"), QStringLiteral("1")} + Args);
    }

    TRun Finish(QProcess &Process, int TimeoutMs)
    {
        TRun run;
        // A process still running after the time-out is killed. The note about it goes at the
        // front of Err, ahead of what the process printed.
        if (!Process.waitForFinished(TimeoutMs)) {
            Process.kill();
            Process.waitForFinished(10000);
            run.Err = "vzr40ctl did not end in time\n";
        }
        // A crash or kill gives −1 instead of an exit code.
        run.Exit = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
        run.Out = Process.readAllStandardOutput();
        run.Err += Process.readAllStandardError();
        return run;
    }

    TRun Run(const QStringList &Args, int TimeoutMs = 120000)
    {
        QProcess ctl;
        StartCtl(ctl, Args);
        return Finish(ctl, TimeoutMs);
    }

    // Reads standard error until a line containing Text; the lines read stay
    // in Seen.
    static bool WaitErrLine(QProcess &Process, const QString &Text, QByteArray &Seen, int TimeoutMs = 60000)
    {
        Process.setReadChannel(QProcess::StandardError);
        // Every line read is appended to Seen, the matching one included, so a failure message can
        // show all that was printed.
        return WaitForLine(Process, [&](const QByteArray &Line) {
            Seen += Line;
            return QString::fromUtf8(Line).contains(Text);
        }, TimeoutMs);
    }

    // Runs Args to a successful end.
    void RunOk(const QStringList &Args)
    {
        const TRun run = Run(Args);
        // The tool's standard error becomes the failure message, so a failing run shows why.
        QVERIFY2(run.Exit == 0, run.Err.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FPortDir.isValid());
        // The program reads nothing of this process's language or port.
        qunsetenv("VZR40_PORT_DIR");
        // Card backups before a clear go here, not to the user's folder.
        qputenv("XDG_DATA_HOME", (FPortDir.path() + QStringLiteral("/data")).toLocal8Bit());
        // Nor does it need a display: a PDF is drawn on the offscreen
        // platform whatever this says.
        qputenv("QT_QPA_PLATFORM", "xcb");
        // With xcb chosen and no display at all, Qt GUI could not connect if it used this setting,
        // so a PDF report can only be drawn on the offscreen platform.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void init()
    {
        // Runs before each test row, giving it a fresh temporary folder.
        FFiles = std::make_unique<QTemporaryDir>();
        QVERIFY(FFiles->isValid());
    }

    void cleanup()
    {
        // No simulator outlives its test; the next test starts its own on the same port.
        FSim.reset();
        FFiles.reset();
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        using L = QStringList;
        QTest::newRow("upload without -o") << L {"upload"};
        QTest::newRow("upload with a stray argument") << L {"upload", "a.ddx"};
        QTest::newRow("download without a file") << L {"download", "params"};
        QTest::newRow("download of an unknown group") << L {"download", "timings", "a.ddx"};
        QTest::newRow("cards alone") << L {"cards"};
        QTest::newRow("unknown card operation") << L {"cards", "shuffle"};
        QTest::newRow("backup without a file") << L {"cards", "backup"};
        QTest::newRow("add without a card") << L {"cards", "add"};
        // A user code of 33 and a one-digit code are both refused.
        QTest::newRow("user code too high") << L {"cards", "add", "00001234", "--user-code", "33"};
        QTest::newRow("user code of one digit") << L {"cards", "add", "00001234", "--user-code=5"};
        QTest::newRow("delete without a card") << L {"cards", "delete"};
        QTest::newRow("master with a stray argument") << L {"cards", "master", "00001234"};
        QTest::newRow("clear with a value on --yes") << L {"cards", "clear", "--yes=1"};
        QTest::newRow("an option twice") << L {"cards", "master", "--add", "1", "--add", "2"};
        QTest::newRow("check without a range") << L {"check", "online"};
        QTest::newRow("unknown check") << L {"check", "voltage", "1-8"};
        // Addresses outside 1 to 32, as in the range parser's own tests.
        QTest::newRow("address 0") << L {"check", "online", "0-8"};
        QTest::newRow("address 33") << L {"check", "diagnose", "1-33"};
        QTest::newRow("range of words") << L {"check", "online", "one-two"};
        QTest::newRow("trace for no time") << L {"trace", "--seconds", "0"};
        QTest::newRow("trace with a stray argument") << L {"trace", "10"};
        QTest::newRow("probe with an argument") << L {"probe", "now"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const TRun run = Run(args, 30000);
        // No simulator runs here: exit 2 rather than the "not connected" exit 1 shows that each
        // case is refused before any port is opened. Nothing may be printed on standard output.
        QCOMPARE(run.Exit, 2);
        QVERIFY2(run.Err.contains("usage: vzr40ctl"), run.Err.constData());
        QCOMPARE(run.Out, QByteArray());
    }

    // Without a door station every command says so and writes nothing.
    void noDoorStation_data()
    {
        QTest::addColumn<int>("situation");   // 0 no port, 1 silent station, 2 another model
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no port") << 0 << "error: The device not connected" << "no such port";
        QTest::newRow("silent station") << 1 << "error: The device not connected" << "No door station answered on COM1";
        QTest::newRow("another model") << 2 << "error: Invalid device model,Please connect valid device" << "\"KZ-7\"";
    }
    void noDoorStation()
    {
        QFETCH(int, situation);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        // Situation 0 starts no simulator, so the port does not exist at all.
        if (situation > 0) {
            TSimOptions options;
            // Absent makes the simulator stay silent; situation 2 answers as a different model.
            options.Faults.Absent = situation == 1;
            TSimState state;
            if (situation == 2)
                state.Model = QStringLiteral("KZ-7");
            QVERIFY(StartSim(state, options));
        }
        const TRun run = Run({"--wait", "2", "upload", "-o", File("dev.ddx")}, 60000);
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains(message.toUtf8()), run.Err.constData());
        QVERIFY2(run.Err.contains(detail.toUtf8()), run.Err.constData());
        // A failed upload leaves no file behind, and when a simulator ran it received no
        // state-changing frame.
        QVERIFY(!QFile::exists(File("dev.ddx")));
        if (FSim)
            QVERIFY(!AnyWrite(Codes(FSim->ReceivedFrames())));
    }

    void probe()
    {
        TSimState state = Populated();
        // Seven cards, so the card count printed differs from the 40 of Populated.
        state.Cards = GeneratedCards(7);
        QVERIFY(StartSim(state));
        const TRun run = Run({"probe"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // Output is "key: value" lines on standard output, in a fixed order.
        QCOMPARE(QString::fromUtf8(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList {"model: VZR40", "hardware-version: VZR40-HW-1.2", "software-version: V2.11",
                               "serial: 2024000017", "work-voltage: 15.99", "standby-voltage: 18.65",
                               "access-control: Support", "card-count: 7", "master-card-add: 00004242",
                               "master-card-delete: 00004343"}));
    }

    void probeWithoutAccessControl()
    {
        TSimState state;
        state.HaveAccess = false;
        QVERIFY(StartSim(state));
        const TRun run = Run({"probe"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // Without access control the card count reads 0 and no master-card lines are printed.
        QVERIFY2(run.Out.contains("access-control: Not Support\ncard-count: 0\n"), run.Out.constData());
        QVERIFY(!run.Out.contains("master-card"));
    }

    // A device file saved by upload opens in the workspace with the door
    // station's values on every page.
    void uploadOpensInTheWorkspace()
    {
        const TSimState state = Populated();
        QVERIFY(StartSim(state));
        const QString file = File("dev.ddx");
        const TRun run = Run({"upload", "-o", file});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY2(run.Err.contains("Upload success!"), run.Err.constData());
        // The progress runs over 41 steps.
        QVERIFY2(run.Err.contains("/41"), run.Err.constData());
        QCOMPARE(run.Out, QByteArray());

        // The file is opened in a workspace with no door station, through the same action path the
        // window uses.
        TCommThreadLink noLink;
        TFakeView view;
        TScriptedPrompts prompts;
        TDeviceWorkspace workspace(noLink, prompts);
        view.Start(workspace);
        QVERIFY(workspace.RunAction([&] { workspace.OpenDeviceFile(file); }));
        // What the device file carries of the Information, Parameter and
        // Advance pages, then the tags and the room table.
        const TDevice_VZR40 &d = workspace.Device();
        QCOMPARE(d.Model(), state.Model);
        const QList<int> params {d.MonTime(), d.CamSwitchTime(), d.WaitTime(), d.TalkTime(), d.UnLockTime(),
                                 d.MonSpeak(), d.MonUnLock(), d.UnLockRelay(), d.RingNum()};
        QCOMPARE(params, (QList<int> {state.MonTime, state.CamSwitchTime, state.WaitTime, state.TalkTime,
                                      state.UnlockTime, state.MonSpeak, state.MonUnLock, state.UnlockRelay,
                                      state.RingNum}));
        const QList<int> advanced {d.CardMemory(), d.DoorplateMode(), d.DSIMTalking(), d.DSNTTalking(),
                                   d.ToneSelect(), d.ToneVoluem(), d.DateMode(), d.TimeMode(),
                                   d.NameListDisplayMode(), d.WorkingMode(), d.DisplayMode()};
        QCOMPARE(advanced, (QList<int> {state.CardMemory, state.DoorplateMode, state.DSIMTalking, state.DSNTTalking,
                                        state.ToneSelect, state.ToneVoluem, state.DateMode, state.TimeMode,
                                        state.NameListDisplayMode, state.WorkingMode, state.DisplayMode}));
        QCOMPARE(d.ProjectName(), QString::fromLatin1(state.ProjectName));
        QCOMPARE(d.DeviceName(), QString::fromLatin1(state.DeviceName));

        // The device file's names and room table come back as the Room Table page's dataset.
        TMySimpleADODataset &table = workspace.RoomTablePage().Query_RoomTable;
        QCOMPARE(table.RecordCount(), 32);
        auto cell = [&table](int Row, const char *Field) {
            return table.ViewValue(Row, table.FieldByName(QLatin1String(Field)).Index()).toString();
        };
        for (int a = 1; a <= 32; ++a) {
            // Each name "[N]Rest" is split into RoomNo N and UserName Rest, and joining them again
            // must give the stored name back: "[1B]Owner 1" becomes RoomNo "1B" and UserName
            // "Owner 1".
            QCOMPARE(cell(a - 1, "RoomAddr"), QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')));
            QCOMPARE(QStringLiteral("[%1]%2").arg(cell(a - 1, "RoomNo"), cell(a - 1, "UserName")),
                     QString::fromLatin1(state.Names[a - 1]));
            QCOMPARE(cell(a - 1, "UserCode"), QString::number(1000 + a));
        }
    }

    void uploadThenRoomTableLeavesItUnchanged()
    {
        const TSimState state = Populated();
        QVERIFY(StartSim(state));
        const QString file = File("dev.ddx");
        RunOk({"upload", "-o", file});
        // Only the frames of the download are counted.
        FSim->ClearReceived();
        RunOk({"download", "roomtable", file});
        const QList<quint8> codes = Codes(FSim->ReceivedFrames());
        // It was written: the name list and the call table cleared and sent
        // again in full.
        QCOMPARE(codes.count(0x35), 1);
        QCOMPARE(codes.count(0x33), 32);
        QCOMPARE(codes.count(0x85), 1);
        QCOMPARE(codes.count(0x82), 5);
        // Writing back what was read changes nothing: the simulator ends in exactly the state it
        // started in.
        QCOMPARE(FSim->State(), state);
    }

    // Download writes the group it names, as the file holds it, and leaves
    // every other value of the door station alone.
    void downloadWritesOnlyItsGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<TCopyGroup>("copy");
        QTest::addColumn<QList<quint8>>("codes");
        // Each row gives the group, what its download must change, and the state-changing codes it
        // must send, in order; an empty list skips the code check.
        QTest::newRow("params") << "params" << TCopyGroup(&CopyParams) << QList<quint8> {0x30};
        QTest::newRow("advanced") << "advanced" << TCopyGroup(&CopyAdvanced) << QList<quint8> {0x40};
        QTest::newRow("tags") << "tags" << TCopyGroup(&CopyTags) << QList<quint8> {0x33, 0x33};
        QTest::newRow("roomtable") << "roomtable" << TCopyGroup(&CopyRoomTable) << QList<quint8> {};
    }
    void downloadWritesOnlyItsGroup()
    {
        QFETCH(QString, group);
        QFETCH(TCopyGroup, copy);
        QFETCH(QList<quint8>, codes);
        const TSimState file = Populated();
        QVERIFY(StartSim(file));
        const QString fileName = File("dev.ddx");
        RunOk({"upload", "-o", fileName});

        // Other differs in every group, so a group that is not written keeps its Other value and
        // any stray write shows.
        const TSimState before = Other();
        FSim->SetState(before);
        FSim->ClearReceived();
        const TRun run = Run({"download", group, fileName});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY2(run.Err.contains("Download success!"), run.Err.constData());

        TSimState expected = before;
        copy(file, fileName, expected);
        const TSimState after = FSim->State();
        // The clock is taken from the result so that it drops out of the comparison; only the
        // advanced download is also required to leave it valid.
        expected.Clock = after.Clock;
        expected.ClockWeekDay = after.ClockWeekDay;
        QCOMPARE(after, expected);
        if (!codes.isEmpty()) {
            QList<quint8> writes;
            // Only state-changing frames are kept, in the order received.
            for (quint8 c : Codes(FSim->ReceivedFrames()))
                if (WriteCodes.contains(c))
                    writes << c;
            QCOMPARE(writes, codes);
        }
        if (group == QLatin1String("advanced"))
            QVERIFY(after.Clock.isValid());
    }

    // Backup, clear and restore give back the same cards in the same order;
    // list prints them in that order too.
    void cardsRoundTrip()
    {
        const TSimState state = Populated();
        QVERIFY(StartSim(state));
        const QString file = File("cards.acd");

        // With --quiet, standard error stays empty; the card lines go to standard output in the
        // door station's order.
        TRun run = Run({"--quiet", "cards", "list"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(QString::fromUtf8(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), CardLines(state.Cards));
        QCOMPARE(run.Err, QByteArray());

        run = Run({"cards", "backup", file});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY2(run.Err.contains("Backup access data completed"), run.Err.constData());
        QString mcardAdd;
        QString mcardDel;
        const TCardList saved = TDevice_VZR40::LoadCardList(file, mcardAdd, mcardDel);
        QCOMPARE(int(saved.size()), 40);
        QCOMPARE(mcardAdd, state.MCardAdd);
        QCOMPARE(mcardDel, state.MCardDel);

        // The backup folder lies under the XDG_DATA_HOME set in initTestCase, not in the user's
        // data.
        const QString backups = FPortDir.path() + QStringLiteral("/data/vzr40-config/backups");
        // Emptied first, so that exactly one save can be found after the clear.
        QDir(backups).removeRecursively();
        run = Run({"cards", "clear", "--yes"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY(FSim->State().Cards.isEmpty());
        // What the clear removed was saved first, and the message says where.
        const QStringList saves = QDir(backups).entryList({QStringLiteral("*.acd")}, QDir::Files);
        QCOMPARE(saves.size(), 1);
        QVERIFY2(run.Err.contains(saves.first().toUtf8()), run.Err.constData());
        // The save made before the clear holds all 40 cards.
        QCOMPARE(int(TDevice_VZR40::LoadCardList(backups + QLatin1Char('/') + saves.first(), mcardAdd, mcardDel).size()), 40);

        // A restore must leave the file it reads byte for byte as it was.
        const QByteArray fileBefore = ReadBytes(file);
        FSim->ClearReceived();
        run = Run({"cards", "restore", file});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY2(run.Err.contains("Restore access data successed"), run.Err.constData());
        QCOMPARE(FSim->State().Cards, state.Cards);
        QCOMPARE(ReadBytes(file), fileBefore);
        const QList<quint8> codes = Codes(FSim->ReceivedFrames());
        QCOMPARE(codes.count(0xC2), 1);
        QCOMPARE(codes.count(0xC4), 3);
        // The file's master cards are only shown; the door station keeps its own.
        QCOMPARE(FSim->State().MCardAdd, state.MCardAdd);
    }

    // The backups before a restore and a clear are named by the door
    // station's serial number, which the tool reads for them, and the
    // second of two in quick succession replaces nothing.
    void cardBackupsNameTheDoorStation()
    {
        const TSimState state = Populated();
        QVERIFY(StartSim(state));
        const QString backups = FPortDir.path() + QStringLiteral("/data/vzr40-config/backups");
        QDir(backups).removeRecursively();
        // A one-card file without master cards.
        TCardList few;
        few.push_back({QStringLiteral("00001001"), QStringLiteral("01"), QString()});
        const QString file = File("few.acd");
        TDevice_VZR40::SaveCardList(few, QString(), QString(), file);

        // The restore saves the 40 cards before it writes, and the clear then saves the single
        // card just restored: two backups within moments of each other.
        TRun run = Run({"cards", "restore", file});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        run = Run({"cards", "clear", "--yes"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY(FSim->State().Cards.isEmpty());

        const QStringList saves = QDir(backups).entryList({QStringLiteral("*.acd")}, QDir::Files, QDir::Name);
        QCOMPARE(saves.size(), 2);
        QString add;
        QString del;
        QStringList names;
        QList<int> sizes;
        // The first save's name up to its last underscore is the door-station part. CardBackupsOf
        // picks the saves that share it; sorted by name, the 40-card save comes first.
        for (const QString &name : CardBackupsOf(saves, saves.first().section(QLatin1Char('_'), 0, -2))) {
            names << name;
            sizes << int(TDevice_VZR40::LoadCardList(backups + QLatin1Char('/') + name, add, del).size());
        }
        QCOMPARE(names.size(), 2);
        // The name carries the serial 2024000017, seen here by its last four digits, not a name
        // for an unknown door station.
        QVERIFY2(!names.first().startsWith(QStringLiteral("unknown")), qPrintable(names.first()));
        QVERIFY2(names.first().contains(QStringLiteral("0017")), qPrintable(names.first()));
        QCOMPARE(sizes, (QList<int> {int(state.Cards.size()), 1}));
    }

    // An access-card file to CSV and back, without a door station; a CSV
    // that is refused writes nothing, and --no-backup clears without a save.
    void cardFilesAndCsv()
    {
        const QString acd = File("cards.acd");
        const QString csv = File("cards.csv");
        TCardList cards;
        for (int i = 1; i <= 3; ++i)
            cards.push_back({QStringLiteral("0000100%1").arg(i), QStringLiteral("0%1").arg(i), QString()});
        TDevice_VZR40::SaveCardList(cards, QString(), QString(), acd);
        TRun run = Run({"cards", "export", acd, csv});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        // The CSV is compared byte for byte, its leading bytes, header and CRLF line ends
        // included.
        QCOMPARE(ReadBytes(csv), QByteArray("\xEF\xBB\xBF" "Card No.,User Code\r\n00001001,01\r\n00001002,02\r\n00001003,03\r\n"));

        const QString back = File("back.acd");
        run = Run({"cards", "import", csv, back});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QString add;
        QString del;
        QCOMPARE(TDevice_VZR40::LoadCardList(back, add, del), cards);

        QVERIFY(WriteBytes(csv, "Card No.,User Code\n00001001,01\n0000100X,02\n"));
        run = Run({"cards", "import", csv, File("refused.acd")});
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains("Line 3"), run.Err.constData());
        QVERIFY(!QFile::exists(File("refused.acd")));

        TSimState state = Populated();
        QVERIFY(StartSim(state));
        const QString backups = FPortDir.path() + QStringLiteral("/data/vzr40-config/backups");
        QDir(backups).removeRecursively();
        // --no-backup clears the cards without leaving any save.
        run = Run({"cards", "clear", "--yes", "--no-backup"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QVERIFY(FSim->State().Cards.isEmpty());
        QVERIFY(QDir(backups).entryList({QStringLiteral("*.acd")}, QDir::Files).isEmpty());
    }

    // Refused before any exchange: nothing reaches the door station.
    void refusedBeforeAnyExchange_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("fileContent");   // written to in.file first, when not empty
        QTest::addColumn<QString>("message");
        using L = QStringList;
        QTest::newRow("clear without --yes") << L {"cards", "clear"} << QByteArray()
                                             << "error: Will have to clear the access control data, Whether to continue?";
        QTest::newRow("seven digits") << L {"cards", "add", "1234567"} << QByteArray() << "error: Card No. length must be 8!";
        QTest::newRow("a letter") << L {"cards", "add", "1234567A"} << QByteArray()
                                  << "error: Card No. must be composed of numbers!";
        QTest::newRow("the empty-card marker") << L {"cards", "add", "16777215"} << QByteArray()
                                               << "error: Card No. outside the normal range!";
        QTest::newRow("empty card number") << L {"cards", "add", ""} << QByteArray() << "error: Please input card No.";
        QTest::newRow("delete of a bad number") << L {"cards", "delete", "00000001", "123"} << QByteArray()
                                                << "error: Card No. length must be 8!";
        QTest::newRow("master of a bad number") << L {"cards", "master", "--delete", "99999999"} << QByteArray()
                                                << "error: Card No. outside the normal range!";
        QTest::newRow("download of a missing file") << L {"download", "params", "@missing"} << QByteArray()
                                                    << "does not exist";
        QTest::newRow("download of a file that is not XML")
            << L {"download", "roomtable", "@in"} << QByteArray("not a device file") << "error: ";
        QTest::newRow("download of another device's file")
            << L {"download", "params", "@in"}
            << QByteArray("<?xml version=\"1.0\"?><Root><FileInfo/><Device DeviceType=\"KZ-7\"/></Root>")
            << "error: Invalid file";
        QTest::newRow("restore of a missing file") << L {"cards", "restore", "@missing"} << QByteArray()
                                                   << "no such file";
        QTest::newRow("restore of a broken file") << L {"cards", "restore", "@in"} << QByteArray("<Root><Acc")
                                                  << "error: ";
        // 1001 cards, one more than the door station keeps, numbered from 20000000 and padded to
        // eight digits.
        QByteArray tooMany = "<?xml version=\"1.0\"?>\r\n<Root>\r\n  <AccessControl MCard_Add=\"00000000\" MCard_Del=\"00000000\">\r\n";
        for (int i = 0; i < 1001; ++i)
            tooMany += QStringLiteral("    <Access CardNo=\"%1\" UserCode=\"00\" CardOwner=\"\"/>\r\n")
                           .arg(20000000 + i, 8, 10, QLatin1Char('0')).toLatin1();
        tooMany += "  </AccessControl>\r\n</Root>\r\n";
        QTest::newRow("restore of more cards than a door station keeps")
            << L {"cards", "restore", "@in"} << tooMany << "the door station keeps at most 1000";
        QTest::newRow("upload into a missing folder") << L {"upload", "-o", "@nofolder/dev.ddx"} << QByteArray()
                                                      << "does not exist";
        // Read as an empty device file, a folder would clear the door station's names.
        QTest::newRow("download of a folder") << L {"download", "roomtable", "@dir"} << QByteArray()
                                              << "dir\" is a folder, not a device file.";
    }
    void refusedBeforeAnyExchange()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, fileContent);
        QFETCH(QString, message);
        const TSimState state = Populated();
        QVERIFY(StartSim(state));
        // Rows with empty content write no input file, so each "@in" row supplies content.
        if (!fileContent.isEmpty())
            QVERIFY(WriteBytes(File("in.file"), fileContent));
        // Placeholders become paths in the test's folder; missing.file and nofolder are never
        // created.
        for (QString &arg : args) {
            arg.replace(QLatin1String("@missing"), File("missing.file"));
            arg.replace(QLatin1String("@in"), File("in.file"));
            arg.replace(QLatin1String("@nofolder"), File("nofolder"));
            arg.replace(QLatin1String("@dir"), File("dir"));
        }
        // The folder exists for every row, but only the folder row names it.
        QVERIFY(QDir().mkdir(File("dir")));
        const TRun run = Run(args);
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains(message.toUtf8()), run.Err.constData());
        // Not a single frame reached the simulator, so each refusal happens before the port is
        // used.
        QCOMPARE(FSim->ReceivedFrames().size(), 0);
        QCOMPARE(FSim->State(), state);
        if (!fileContent.isEmpty())
            QCOMPARE(ReadBytes(File("in.file")), fileContent);
    }

    void cardEdits()
    {
        TSimState state = Populated();
        state.Cards = GeneratedCards(3);
        // The delete master card takes the simulator's no-card value, which the tool prints as
        // 00000000.
        state.MCardDel = QString::fromLatin1(SimNoCard);
        QVERIFY(StartSim(state));

        RunOk({"cards", "add", "12345678", "--user-code", "07"});
        // Spaces around a card number are dropped, and the user code defaults to 00.
        RunOk({"cards", "add", " 00000099 "});
        QList<TSimCard> cards = state.Cards;
        cards << TSimCard {"12345678", "07"} << TSimCard {"00000099", "00"};
        QCOMPARE(FSim->State().Cards, cards);

        // The master cards the door station holds are not user cards, and
        // "00000000" stands for one that is not set.
        for (const char *master : {"00004242", "00000000"}) {
            FSim->ClearReceived();
            const TRun run = Run({"cards", "add", master});
            QCOMPARE(run.Exit, 1);
            QVERIFY2(run.Err.contains("error: The user card can't be same as master card!"), run.Err.constData());
            QVERIFY(!Codes(FSim->ReceivedFrames()).contains(0xC7));
        }

        FSim->ClearReceived();
        // The first card is named twice and 12345678 once, yet only two frames are counted: a card
        // named twice is deleted once.
        RunOk({"cards", "delete", cards.at(0).CardNo, "12345678", cards.at(0).CardNo});
        QCOMPARE(Codes(FSim->ReceivedFrames()).count(0xC3), 2);
        // 12345678 sits at index 3, after the three generated cards; it is removed before index 0
        // so that this index still points at it.
        cards.removeAt(3);
        cards.removeAt(0);
        QCOMPARE(FSim->State().Cards, cards);

        TRun run = Run({"cards", "master"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(run.Out, QByteArray("master-card-add: 00004242\nmaster-card-delete: 00000000\n"));

        // The card not given keeps its value: nothing is sent for it.
        FSim->ClearReceived();
        run = Run({"cards", "master", "--add", "00005555"});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(run.Out, QByteArray("master-card-add: 00005555\nmaster-card-delete: 00000000\n"));
        // With --add alone, the delete card keeps its value and no frame is sent for it.
        QVERIFY(!Codes(FSim->ReceivedFrames()).contains(0xC6));
        QCOMPARE(FSim->State().MCardAdd, QStringLiteral("00005555"));
        QCOMPARE(FSim->State().MCardDel, QString::fromLatin1(SimNoCard));

        RunOk({"cards", "master", "--delete", "00006666", "--add", "00007777"});
        QCOMPARE(FSim->State().MCardAdd, QStringLiteral("00007777"));
        QCOMPARE(FSim->State().MCardDel, QStringLiteral("00006666"));
    }

    void cardsWithoutAccessControl_data()
    {
        QTest::addColumn<QStringList>("args");
        using L = QStringList;
        QTest::newRow("list") << L {"cards", "list"};
        QTest::newRow("backup") << L {"cards", "backup", "@file"};
        QTest::newRow("restore") << L {"cards", "restore", "@file"};
        QTest::newRow("add") << L {"cards", "add", "00001234"};
        QTest::newRow("master") << L {"cards", "master", "--add", "00001234"};
        QTest::newRow("clear") << L {"cards", "clear", "--yes"};
    }
    void cardsWithoutAccessControl()
    {
        QFETCH(QStringList, args);
        TSimState state;
        state.HaveAccess = false;
        QVERIFY(StartSim(state));
        // A valid card file without cards, so the backup and restore rows fail only on the missing
        // access control.
        QVERIFY(WriteBytes(File("cards.acd"), "<?xml version=\"1.0\"?><Root><AccessControl MCard_Add=\"00000000\" MCard_Del=\"00000000\"/></Root>"));
        args.replaceInStrings(QStringLiteral("@file"), File("cards.acd"));
        const TRun run = Run(args);
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains("error: This device not support access"), run.Err.constData());
        // The refusal comes before any write, whatever the command.
        QVERIFY(!AnyWrite(Codes(FSim->ReceivedFrames())));
    }

    void check_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QByteArray>("exported");   // empty: no file
        using L = QStringList;
        QTest::newRow("online") << L {"check", "online", "1-4", "-o", "@file"}
                                << "01 Online\n02 Offline\n03 Online\n04 Offline\n"
                                << QByteArray("User Code\tRoom No.\tName Lable\tOnline\r\n"
                                              "01\t\t\tOnline\r\n02\t\t\tOffline\r\n"
                                              "03\t\t\tOnline\r\n04\t\t\tOffline\r\n");
        // Address 32 goes out as 0 yet is printed as 32.
        QTest::newRow("one address, 32 sent as 0") << L {"check", "online", "32"} << "32 Online\n" << QByteArray();
        // A backwards range asks nothing, prints nothing and writes no file, yet the run succeeds.
        QTest::newRow("a range that runs backwards asks nothing")
            << L {"check", "online", "8-1", "-o", "@file"} << "" << QByteArray();
        // Offline addresses show a dash for each voltage.
        QTest::newRow("diagnose") << L {"check", "diagnose", "2-3"} << "02 Offline - -\n03 Online 21.38 24.78\n"
                                  << QByteArray();
    }
    void check()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QByteArray, exported);
        TSimState state;
        // Addresses 1, 3 and 32 answer as online, and all others as offline.
        state.Online = {1, 3, 32};
        QVERIFY(StartSim(state));
        args.replaceInStrings(QStringLiteral("@file"), File("result.txt"));
        const TRun run = Run(args);
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(QString::fromUtf8(run.Out), out);
        QCOMPARE(QFile::exists(File("result.txt")), !exported.isEmpty());
        if (!exported.isEmpty())
            QCOMPARE(ReadBytes(File("result.txt")), exported);
    }

    // -o FILE.pdf writes the printed report: title, the door station's
    // model and serial number, the heads, one line per result. A run without
    // results writes nothing.
    void pdfReports_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("traced");       // transfers the door station reports
        QTest::addColumn<QString>("title");    // empty: no file
        QTest::addColumn<QString>("heads");
        QTest::addColumn<QStringList>("rows"); // patterns of the result lines
        using L = QStringList;
        const QString onlineHeads = R"(User Code\s+Room No\.\s+Name\s+Monitor Dip\s+Online)";
        QTest::newRow("online check")
            << L {"check", "online", "1-4", "-o", "@file"} << 0 << "Online Check" << onlineHeads
            << L {R"(01\s+Online)", R"(02\s+Offline)", R"(03\s+Online)", R"(04\s+Offline)"};
        QTest::newRow("diagnose")
            << L {"check", "diagnose", "2-3", "-o", "@file"} << 0 << "Diagnose"
            << R"(User Code\s+Room No\.\s+Name\s+Online\s+Working Voltage\s+Standby Voltage\s+Dip)"
            << L {R"(02\s+Offline)", R"(03\s+Online\s+21\.38\s+24\.78)"};
        QTest::newRow("trace")
            << L {"trace", "--seconds", "3", "-o", "@file"} << 2 << "Trace"
            << R"(Number\s+Time\s+Statu\s+Source\s+Destination\s+Code\s+Command Data)"
            << L {R"(1\s+\d\d:\d\d:\d\d\s+Success\s+\d\d\s+00\s+95\s+\S+)", R"(2\s+\d\d:\d\d:\d\d\s+Success\s+\d\d\s+00\s+31\s+\S+)"};
        QTest::newRow("a range that runs backwards writes nothing")
            << L {"check", "online", "8-1", "-o", "@file"} << 0 << "" << "" << L {};
        QTest::newRow("a trace without transfers writes nothing")
            << L {"trace", "--seconds", "1", "-o", "@file"} << 0 << "" << "" << L {};
    }
    void pdfReports()
    {
        QFETCH(QStringList, args);
        QFETCH(int, traced);
        QFETCH(QString, title);
        QFETCH(QString, heads);
        QFETCH(QStringList, rows);
        TSimState state;
        state.Online = {1, 3, 32};
        state.Serial = QStringLiteral("2024000017");
        QVERIFY(StartSim(state));
        // The extension decides, in any case.
        const QString file = File("Report.PDF");
        args.replaceInStrings(QStringLiteral("@file"), file);
        QProcess ctl;
        StartCtl(ctl, args);
        QByteArray seen;
        // For a trace, transfers are sent only after the tool reports that it is tracing, so none
        // is sent before tracing starts.
        if (traced > 0) {
            QVERIFY2(WaitErrLine(ctl, QStringLiteral("Tracing for"), seen), seen.constData());
            FSim->SendTrace(traced);
        }
        const TRun run = Finish(ctl, 120000);
        QVERIFY2(run.Exit == 0, (seen + run.Err).constData());
        // A run without results writes no PDF and says that nothing was exported.
        QCOMPARE(QFile::exists(file), !title.isEmpty());
        if (title.isEmpty()) {
            QVERIFY2(run.Err.contains("nothing was exported"), run.Err.constData());
            return;
        }
        const QStringList pages = PdfPages(file);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = pages[0].split(QLatin1Char('\n'));
        // Each pattern must match exactly one whole line: the title, the heads, the
        // model/serial/time line and the page footer, then each result row.
        const QStringList once = QStringList {title, heads, R"(Model: VZR40\s+Serial No\.: 2024000017\s+\S.*\d\d:\d\d:\d\d)",
                                              QStringLiteral("Page 1 of 1")} + rows;
        for (const QString &pattern : once)
            QVERIFY2(lines.filter(QRegularExpression(QStringLiteral(R"(^\s*%1\s*$)").arg(pattern))).size() == 1,
                     qPrintable(pattern + QLatin1Char('\n') + pages[0]));
        // Lines that start with a number and a space are result rows, and there must be exactly as
        // many as expected.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral(R"(^\s*\d+\s)"))).size(), rows.size());
    }

    // A trace without --seconds records until Ctrl-C, then stops the door
    // station's tracing and ends with success.
    void traceUntilInterrupted()
    {
        QVERIFY(StartSim(TSimState()));
        QProcess ctl;
        StartCtl(ctl, {"trace"});
        QByteArray seen;
        QVERIFY2(WaitErrLine(ctl, QStringLiteral("Tracing until interrupted"), seen), seen.constData());
        QVERIFY(FSim->State().Tracing);
        FSim->SendTrace(3);
        ctl.setReadChannel(QProcess::StandardOutput);
        QByteArray rows;
        const std::uint32_t start = GetTickCount32();
        // Reads standard output until three rows arrive, 30 s pass, or the process ends.
        while (rows.count('\n') < 3 && TickDiff(start) < 30000 && ctl.state() == QProcess::Running) {
            ctl.waitForReadyRead(100);
            rows += ctl.readAllStandardOutput();
        }
        ::kill(pid_t(ctl.processId()), SIGINT);
        const TRun run = Finish(ctl, 30000);
        rows += run.Out;
        QVERIFY2(run.Exit == 0, (seen + run.Err).constData());
        const QStringList lines = QString::fromUtf8(rows).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d (Success|Test) ").arg(i + 1))
                         .match(lines.at(i)).hasMatch(),
                     qPrintable(lines.at(i)));
        // After SIGINT the run still ends with success, and tracing on the door station is off
        // again.
        QVERIFY(!FSim->State().Tracing);
        QVERIFY(Codes(FSim->ReceivedFrames()).contains(0x92));
    }

    void traceForSecondsIntoAFile()
    {
        QVERIFY(StartSim(TSimState()));
        QProcess ctl;
        StartCtl(ctl, {"trace", "--seconds", "3", "-o", File("trace.txt")});
        QByteArray seen;
        QVERIFY2(WaitErrLine(ctl, QStringLiteral("Tracing for 3 s"), seen), seen.constData());
        FSim->SendTrace(2);
        const TRun run = Finish(ctl, 60000);
        QVERIFY2(run.Exit == 0, (seen + run.Err).constData());
        QCOMPARE(run.Out, QByteArray());
        const QByteArray text = ReadBytes(File("trace.txt"));
        QVERIFY2(text.startsWith("No.\tTime\tTransfer Statu\tSource Address\tDestination Address\tCommand Code\tCommand Data\r\n"),
                 text.constData());
        // The header plus two rows gives three CRLF pairs.
        QCOMPARE(text.count("\r\n"), 3);
        QVERIFY(text.contains("\r\n1\t") && text.contains("\r\n2\t"));
        QVERIFY(!FSim->State().Tracing);
    }

    // An operation that loses the door station halfway ends with its
    // failure message within its time-out, and the file the user works with
    // is left as it was.
    void faultMidOperation_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("protect");     // a file that must stay as it was
        QTest::addColumn<QString>("progress");    // the progress line to wait for
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<QString>("message");
        using L = QStringList;
        const QString uploadFail = QStringLiteral("error: Upload failed,Please try again!");
        const QString downloadFail = QStringLiteral("error: Download failed,Please try again!");
        QTest::newRow("upload, unplugged") << L {"upload", "-o", "@file"} << "dev.ddx" << "4/41" << TFault::Unplug << uploadFail;
        QTest::newRow("upload, garbled") << L {"upload", "-o", "@file"} << "dev.ddx" << "4/41" << TFault::Garbled << uploadFail;
        QTest::newRow("upload, interrupted") << L {"upload", "-o", "@file"} << "dev.ddx" << "4/41" << TFault::Interrupt
                                             << "error: interrupted";
        QTest::newRow("backup, silent") << L {"cards", "backup", "@file"} << "cards.acd" << "/1000" << TFault::Silent << uploadFail;
        QTest::newRow("backup, unplugged") << L {"cards", "backup", "@file"} << "cards.acd" << "/1000" << TFault::Unplug << uploadFail;
        QTest::newRow("backup, interrupted") << L {"cards", "backup", "@file"} << "cards.acd" << "/1000" << TFault::Interrupt
                                             << "error: interrupted";
        QTest::newRow("backup, terminated") << L {"cards", "backup", "@file"} << "cards.acd" << "/1000" << TFault::Terminate
                                            << "error: interrupted";
        QTest::newRow("restore, garbled") << L {"cards", "restore", "@file"} << "cards.acd" << "Downloading 5/" << TFault::Garbled
                                          << downloadFail;
        QTest::newRow("restore, silent") << L {"cards", "restore", "@file"} << "cards.acd" << "Downloading 5/" << TFault::Silent
                                         << downloadFail;
        QTest::newRow("room table, unplugged") << L {"download", "roomtable", "@file"} << "dev.ddx" << "Downloading 5/"
                                               << TFault::Unplug << downloadFail;
    }
    void faultMidOperation()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, protect);
        QFETCH(QString, progress);
        QFETCH(TFault, fault);
        QFETCH(QString, message);
        TSimState state = Populated();
        state.Cards = GeneratedCards(1000);
        const QString file = File(protect);
        // Upload and backup write the protected file, so any content will do. Restore and download
        // read it, so a real one is first made from an intact door station.
        if (args.first() == QLatin1String("upload") || args.at(1) == QLatin1String("backup")) {
            QVERIFY(WriteBytes(file, "the file as it was"));
        } else {
            // A real file to work from, made while the door station is whole.
            QVERIFY(StartSim(state));
            RunOk({args.first() == QLatin1String("download") ? "upload" : "cards",
                   args.first() == QLatin1String("download") ? "-o" : "backup", file});
            // The simulator is dropped so that a fresh one starts with the given options, no
            // faults and an empty frame log.
            FSim.reset();
        }
        const QByteArray before = ReadBytes(file);
        // The folder's file list is compared too, so no temporary file may remain.
        const QStringList filesBefore = QDir(FFiles->path()).entryList(QDir::Files);

        TSimOptions options;
        options.Pace = true;
        QVERIFY(StartSim(state, options));
        args.replaceInStrings(QStringLiteral("@file"), file);
        QProcess ctl;
        StartCtl(ctl, args);
        QByteArray seen;
        // The fault is applied only after this progress line shows the operation under way.
        QVERIFY2(WaitErrLine(ctl, progress, seen), seen.constData());
        const std::uint32_t faultTick = GetTickCount32();
        TSimFaults faults;
        switch (fault) {
        case TFault::Unplug: FSim->Unplug(); break;
        case TFault::Silent: faults.Absent = true; FSim->SetFaults(faults); break;
        case TFault::Garbled: faults.BadChecksum = 1.0; FSim->SetFaults(faults); break;
        case TFault::Interrupt: ::kill(pid_t(ctl.processId()), SIGINT); break;
        case TFault::Terminate: ::kill(pid_t(ctl.processId()), SIGTERM); break;
        }
        // The longest time-out of a step is a card frame's 10 s.
        const TRun run = Finish(ctl, 60000);
        const QByteArray err = seen + run.Err;
        // 40 s bounds the time from the fault to the exit, above the longest step time-out noted
        // above.
        QVERIFY2(TickDiff(faultTick) < 40000, err.constData());
        // No reply comes through a closed port: the step does not wait out
        // a card frame's 10 s.
        if (fault == TFault::Unplug)
            QVERIFY2(TickDiff(faultTick) < 8000, err.constData());
        QCOMPARE(run.Exit, 1);
        QVERIFY2(err.contains(message.toUtf8()), err.constData());
        // No success message may appear in any case.
        QVERIFY2(!err.contains("success"), err.constData());
        QCOMPARE(ReadBytes(file), before);
        QCOMPARE(QDir(FFiles->path()).entryList(QDir::Files), filesBefore);
    }

    // From the clear of the door station's list to its last write, the first
    // Ctrl-C is held until the writes are done; a second one quits at once
    // and says how much the door station holds.
    void interruptAfterTheClear_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stops");
        using L = QStringList;
        QTest::newRow("restore, one Ctrl-C") << L {"cards", "restore", "@file"} << 1;
        QTest::newRow("restore, two") << L {"cards", "restore", "@file"} << 2;
        QTest::newRow("room table, one Ctrl-C") << L {"download", "roomtable", "@file"} << 1;
        QTest::newRow("room table, two") << L {"download", "roomtable", "@file"} << 2;
    }
    void interruptAfterTheClear()
    {
        QFETCH(QStringList, args);
        QFETCH(int, stops);
        const bool cards = args.first() == QLatin1String("cards");
        TSimState state = Populated();
        // 1000 cards, so a restore takes long enough to be interrupted.
        state.Cards = GeneratedCards(1000);
        const QString file = File(cards ? "cards.acd" : "dev.ddx");
        QVERIFY(StartSim(state));
        RunOk(cards ? QStringList {"cards", "backup", file} : QStringList {"upload", "-o", file});
        FSim.reset();

        // The door station starts without the list, so that a whole write is
        // told apart from a partial one.
        TSimState empty = Populated();
        for (QByteArray &name : empty.Names)
            name.clear();
        empty.RoomTable.clear();
        TSimOptions options;
        options.Pace = true;
        QVERIFY(StartSim(empty, options));
        args.replaceInStrings(QStringLiteral("@file"), file);
        QProcess ctl;
        StartCtl(ctl, args);
        QByteArray seen;
        // The first Ctrl-C comes once writes have begun, after the list was cleared.
        QVERIFY2(WaitErrLine(ctl, QStringLiteral("Downloading 5/"), seen), seen.constData());
        ::kill(pid_t(ctl.processId()), SIGINT);
        // The tool must acknowledge the held Ctrl-C before a second one is sent.
        QVERIFY2(WaitErrLine(ctl, QStringLiteral("finishing the writes first"), seen), seen.constData());
        if (stops == 2)
            ::kill(pid_t(ctl.processId()), SIGINT);
        const TRun run = Finish(ctl, 120000);
        const QByteArray err = seen + run.Err;
        const TSimState after = FSim->State();
        // With one Ctrl-C the writes complete and the run succeeds with the whole list on the door
        // station.
        if (stops == 1) {
            QCOMPARE(run.Exit, 0);
            QVERIFY2(err.contains(cards ? "Restore access data successed" : "Download success!"), err.constData());
            if (cards)
                QCOMPARE(after.Cards.size(), 1000);
            else
                QCOMPARE(after.RoomTable, state.RoomTable);
            return;
        }
        QCOMPARE(run.Exit, 1);
        // The message gives held of total and the kind of list, and tells the user to run the
        // restore or download again.
        const QRegularExpression said(QStringLiteral("the door station holds (\\d+) of (\\d+) (cards|room table entries).*run the (restore|download) again"));
        const QRegularExpressionMatch match = said.match(QString::fromUtf8(err));
        QVERIFY2(match.hasMatch(), err.constData());
        const int held = match.captured(1).toInt();
        if (cards) {
            QCOMPARE(match.captured(2).toInt(), 1000);
            // The door station may hold up to 15 cards more than reported, from writes still under
            // way when the tool quit, but never all 1000.
            QVERIFY2(int(after.Cards.size()) >= held && int(after.Cards.size()) <= held + 15, err.constData());
            QVERIFY(after.Cards.size() < 1000);
        } else {
            QVERIFY(held < match.captured(2).toInt());
        }
    }

    // The first Ctrl-C waits for the exchange under way; a second one while
    // that exchange waits for a silent door station quits at once.
    void secondInterruptQuitsAWaitingExchange()
    {
        TSimState state;
        state.Cards = GeneratedCards(1000);
        TSimOptions options;
        options.Pace = true;
        QVERIFY(StartSim(state, options));
        QProcess ctl;
        StartCtl(ctl, {"cards", "backup", File("cards.acd")});
        QByteArray seen;
        QVERIFY2(WaitErrLine(ctl, QStringLiteral("/1000"), seen), seen.constData());
        TSimFaults faults;
        faults.Absent = true;
        FSim->SetFaults(faults);
        // The exchange under way has ended and the next one hangs on the
        // silent door station: the program's polls go unanswered (a dozen
        // bytes and more, beyond the acknowledgement of the last reply).
        quint64 written = FSim->BytesWritten();
        quint64 read = FSim->BytesRead();
        QVERIFY(QTest::qWaitFor([&] {
            const quint64 nowWritten = FSim->BytesWritten();
            if (nowWritten != written) {
                written = nowWritten;
                read = FSim->BytesRead();
                return false;
            }
            return FSim->BytesRead() >= read + 16;
        }, 8000));
        // The pid is taken before the signals, while the process is surely running.
        const pid_t pid = pid_t(ctl.processId());
        ::kill(pid, SIGINT);
        // Two signals pending at once would count as one.
        QVERIFY(QTest::qWaitFor([pid] { return !SignalPending(pid, SIGINT); }, 5000));
        ::kill(pid, SIGINT);
        const TRun run = Finish(ctl, 60000);
        const QByteArray err = seen + run.Err;
        QCOMPARE(run.Exit, 1);
        // The second Ctrl-C quits with "interrupted" rather than the upload failure, and no card
        // file is left.
        QVERIFY2(err.contains("vzr40ctl: interrupted"), err.constData());
        QVERIFY2(!err.contains("Upload failed"), err.constData());
        QVERIFY(!QFile::exists(File("cards.acd")));
    }

    // A file that cannot be written keeps the old one and says why.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("done");   // what was shown before the write
        using L = QStringList;
        QTest::newRow("device file") << L {"upload", "-o", "@file"} << "dev.ddx" << "Upload success!";
        // done is a line printed before the save, showing that the work was complete before the
        // write failed.
        QTest::newRow("PDF report") << L {"check", "online", "1-2", "-o", "@file"} << "report.pdf" << "Online Check 2/2";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, name);
        QFETCH(QString, done);
        QVERIFY(StartSim(Populated()));
        const QString file = File(name);
        const QByteArray old(100, 'x');
        QVERIFY(WriteBytes(file, old));
        QProcess ctl;
        // In the child only: SIGXFSZ is ignored, so an oversized write fails with EFBIG instead of
        // killing the process. The 1000-byte file-size limit makes any larger save fail, while the
        // 100-byte old file stays under it.
        ctl.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        args.replaceInStrings(QStringLiteral("@file"), file);
        StartCtl(ctl, args);
        const TRun run = Finish(ctl, 120000);
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains(done.toUtf8()), run.Err.constData());
        // "File too large" is the system's text for EFBIG, passed on in the error.
        QVERIFY2(run.Err.contains("File too large"), run.Err.constData());
        QCOMPARE(ReadBytes(file), old);
        // Only the old file remains, with no temporary beside it.
        QCOMPARE(QDir(FFiles->path()).entryList(QDir::Files), QStringList {name});
    }
};

// A QCoreApplication only; the tool runs as a separate process.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_cli_commands.moc"
