// Every device operation of the Information, Parameter, Advance and Room
// Table pages against the door-station simulator, through the real serial
// layer and communication thread: the frames each button sends, the
// messages, the record and the room table afterwards, and what a failed
// step leaves behind.
#include <QtTest>

#include "common/ansi_text.h"
#include "common/errors.h"
#include "common/tick.h"
#include "common/utility.h"
#include "l10n/language_str.h"
#include "support/intercept_link.h"
#include "support/prompt_events.h"
#include "support/sim_fixture.h"
#include "support/workspace_setup.h"
#include "workspace/room_table.h"
#include "workspace/workspace.h"

namespace {

using TCodes = QList<quint8>;

// Compared as exact error text by CheckOneError and by the failure tables.
const QString UploadFail = QStringLiteral("Upload failed,Please try again!");
const QString DownloadFail = QStringLiteral("Download failed,Please try again!");

// 3 names (one at address 32), 8 call-table entries, tags, 3 cards.
TSimState Baseline()
{
    TSimState s;
    s.MonTime = 45;
    s.CamSwitchTime = 20;
    s.WaitTime = 40;
    s.TalkTime = 120;
    s.UnlockTime = 3;
    s.MonSpeak = 0;
    s.MonUnLock = 2;
    s.UnlockRelay = 1;
    s.RingNum = 4;
    s.ToneSelect = 7;
    s.ToneVoluem = 12;
    s.CardMemory = 1;
    s.Language = 5;
    s.TotalCallCount = 321;
    s.SuccCallCount = 300;
    s.UnLockCount = 77;
    s.Unlockcode1 = "1111";
    s.Unlockcode2 = "2222";
    s.InputMode = "22232222";
    s.ProjectName = "Tower";
    s.DeviceName = "Block B";
    // The bracketed part becomes the room number and the rest the owner name when uploaded, as the
    // checks on entry 0 show. Names[4] (address 5) has no room number.
    s.Names[0] = "[1A]Smith";
    s.Names[4] = "Jones";
    s.Names[31] = "[801]Wang";
    for (int i = 1; i <= 8; ++i)
        s.RoomTable.append({QByteArray::number(100 + i), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1()});
    s.Cards = GeneratedCards(3);
    return s;
}

// The codes a Baseline upload sends, in order: identity, advanced, card summary, project name,
// block name, slot map, one request per name (3), call-table count, then two call chunks for 8
// entries.
const TCodes FullUpload = {0x31, 0x39, 0xC0, 0x36, 0x36, 0x34, 0x36, 0x36, 0x36, 0x84, 0x83, 0x83};

TCodes CodesOf(const std::vector<quint8> &Codes)
{
    // Turns the link's std::vector log into a QList so it can be compared with TCodes.
    return TCodes(Codes.begin(), Codes.end());
}

} // namespace

// One simulator fixture serves the whole run. init() gives each test a new intercepting link, new
// prompts and a workspace on the Baseline state.
class TestWorkspaceDevice : public QObject {
    Q_OBJECT

    std::unique_ptr<TSimFixture> FSim;
    // Wraps the fixture's link. Tests use it to fail or misanswer the nth command with a given
    // code, to run code just before such a command, and to read which commands went out.
    std::unique_ptr<TInterceptLink> FLink;
    TFakeView FView;
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TDeviceWorkspace> FWs;
    // Position in the simulator's receive log. Received() and Frames() show only what came after
    // it, so tests that upload first set it again.
    int FMark = 0;

    TCodes Received() const { return FSim->ReceivedCodes(FMark); }
    QList<TDoorStationSim::TReceived> Frames() const { return FSim->ReceivedSince(FMark); }

    // Whatever happened, the operation leaves no busy cursor, no progress
    // bar and no status text behind.
    void CheckDisplayRestored()
    {
        // Every busy cursor has been released, no progress bar remains, and any status text ends
        // empty.
        QCOMPARE(FPrompts->BusyDepth(), 0);
        QVERIFY(!FPrompts->ProgressVisible());
        const QStringList status = StatusTexts(*FPrompts);
        if (!status.isEmpty())
            QVERIFY(status.last().isEmpty());
    }

    void CheckOneError(const QString &Text)
    {
        // Exactly one message in total, an error with this text, so no success message was shown
        // as well.
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("error: ") + Text});
    }

private slots:
    void initTestCase()
    {
        FSim = std::make_unique<TSimFixture>();
        QVERIFY2(FSim->Start(), qPrintable(FSim->Error()));
    }

    void cleanupTestCase() { FSim.reset(); }

    void init()
    {
        // A previous test may have left faults set or the station unplugged.
        FSim->Sim().SetFaults({});
        if (!FSim->Sim().Plugged())
            QVERIFY(FSim->Sim().Plug());
        QVERIFY(FSim->WaitLinked());
        FSim->Sim().SetState(Baseline());
        // A new intercepting link each time, so failure rules never carry over from one test to
        // the next.
        FLink = std::make_unique<TInterceptLink>(FSim->Link());
        FPrompts = std::make_unique<TScriptedPrompts>();
        CreateWorkspace(FWs, *FLink, FView, *FPrompts);
        FWs->NewDevice();
        // Marking last keeps anything sent during setup out of Received().
        FMark = FSim->Mark();
    }

    void cleanup()
    {
        QVERIFY2(FPrompts->Unexpected().isEmpty(), qPrintable(FPrompts->Unexpected().join(QLatin1String("; "))));
        // The workspace goes before the link it was built on.
        FWs.reset();
        FLink.reset();
    }

    // ---- Upload

    void upload()
    {
        // Puts stale entries into the record and the table; upload must replace them.
        MakeStaleLists(*FWs);
        QVERIFY(FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        QCOMPARE(Received(), FullUpload);
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Upload success!")});

        const auto frames = Frames();
        // Tags ask with entry 0xA1; names for addresses 1, 5 and 32 (sent as 0).
        QCOMPARE(frames[3].Data, QByteArray("00") + char(0xA1 + 0x30));
        QCOMPARE(frames[4].Data, QByteArray("01") + char(0xA1 + 0x30));
        QCOMPARE(frames[6].Data, QByteArray("031"));
        QCOMPARE(frames[7].Data, QByteArray("035"));
        QCOMPARE(frames[8].Data, QByteArray("030"));
        QCOMPARE(frames[10].Data, QByteArray("000"));
        QCOMPARE(frames[11].Data, QByteArray("007"));

        const TDevice_VZR40 &d = FWs->Device();
        QCOMPARE(d.MonTime(), 45);
        QCOMPARE(d.CamSwitchTime(), 20);
        QCOMPARE(d.UnLockTime(), 3);
        QCOMPARE(d.MonUnLock(), 2);
        QCOMPARE(d.UnLockRelay(), 1);
        QCOMPARE(d.RingNum(), 4);
        // Model, serial and version come from the simulator itself; Baseline does not set them.
        QCOMPARE(d.Model(), QStringLiteral("VZR40"));
        QCOMPARE(d.Serial(), QStringLiteral("0123456789"));
        QCOMPARE(d.SoftVersion(), QStringLiteral("V2.05"));
        QCOMPARE(d.ToneSelect(), 7);
        QCOMPARE(d.ToneVoluem(), 12);
        QCOMPARE(d.CardMemory(), 1);
        QCOMPARE(d.Language(), 5);
        QCOMPARE(d.TotalCallCount(), 321);
        QCOMPARE(d.UnLockCount(), 77);
        QCOMPARE(d.Unlockcode1(), QByteArray("1111"));
        QCOMPARE(d.Unlockcode2(), QByteArray("2222"));
        QCOMPARE(d.InputMode(), QByteArray("22232222"));
        QVERIFY(d.HaveAccess());
        QCOMPARE(d.CardCount(), 3);
        QCOMPARE(d.ProjectName(), QStringLiteral("Tower"));
        QCOMPARE(d.DeviceName(), QStringLiteral("Block B"));
        // An upload counts as a change of the document.
        QVERIFY(FWs->DataChanged());

        QCOMPARE(int(d.NameList().size()), 3);
        QCOMPARE(d.NameList()[0]->RoomAddr(), 1);
        // "[1A]Smith" is split into room "1A" and owner "Smith". "Jones" at address 5 has no room
        // number.
        QCOMPARE(d.NameList()[0]->RoomNo(), QStringLiteral("1A"));
        QCOMPARE(d.NameList()[0]->OwnerName(), QStringLiteral("Smith"));
        QCOMPARE(d.NameList()[1]->RoomAddr(), 5);
        QVERIFY(d.NameList()[1]->RoomNo().isEmpty());
        QCOMPARE(d.NameList()[2]->RoomAddr(), 32);
        QCOMPARE(int(d.CallTableList().size()), 8);
        QCOMPARE(d.CallTableList()[7]->UserCode(), QByteArray("108"));
        QCOMPARE(d.CallTableList()[7]->RoomAddr(), QByteArray("08"));

        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 32, "RoomNo"), QStringLiteral("801"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 32, "UserName"), QStringLiteral("Wang"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 5, "UserName"), QStringLiteral("Jones"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 3, "UserCode"), QStringLiteral("103"));
        // Address 7 has a user code but no name, so its name cell is blank.
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName").isEmpty());
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserCode"), QStringLiteral("107"));

        QCOMPARE(FView.Params.MonTime, 45);
        QCOMPARE(FView.Adv.ToneSelect, 7);
        QCOMPARE(FView.Adv.UnlockCode1, QStringLiteral("1111"));
        QCOMPARE(FView.Tags.ProjectName, QStringLiteral("Tower"));
        QCOMPARE(FView.Tags.DeviceName, QStringLiteral("Block B"));
        QCOMPARE(FView.Info.Model, QStringLiteral("VZR40"));
        QCOMPARE(FView.Info.AccessControl, QStringLiteral("Support"));
        QCOMPARE(FView.Info.AccessCardNumber, QStringLiteral("3"));
        QCOMPARE(FView.Info.StandbyVoltage, DeviceVoltageText(d.StandbyVoltage()));
        QVERIFY(d.StandbyVoltage() > 0);

        // 41 steps at most; the call table does not advance the bar.
        QCOMPARE(FPrompts->ProgressMax(), 41);
        const QList<int> steps = ProgressPositions(*FPrompts);
        // 41 positions, from 0 to 40.
        QCOMPARE(steps.first(), 0);
        QCOMPARE(steps.last(), 40);
        QCOMPARE(steps.size(), 41);
        const QStringList status = StatusTexts(*FPrompts);
        QCOMPARE(status.first(), QStringLiteral("Uploading device property...."));
        QVERIFY(status.contains(QStringLiteral("Uploading project name")));
        QVERIFY(status.contains(QStringLiteral("Uploading device name")));
        QVERIFY(status.contains(QStringLiteral("Uploading name list 32")));
        // The room table is the last step that sets text; CheckDisplayRestored expects the final
        // status text to be empty.
        QCOMPARE(status[status.size() - 2], QStringLiteral("Uploading Room Table..."));
        CheckDisplayRestored();
        // The busy cursor is set before anything else is shown.
        QCOMPARE(FPrompts->Events().front().Kind, TScriptedPrompts::TKind::Busy);
    }

    // An empty slot map asks for no entry, clears the names and still
    // advances once per address.
    void uploadWithoutNames()
    {
        TSimState s = Baseline();
        for (QByteArray &n : s.Names)
            n.clear();
        FSim->Sim().SetState(s);
        MakeStaleLists(*FWs);
        QVERIFY(FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        // The three name requests disappear; the other codes are as in FullUpload.
        QCOMPARE(Received(), (TCodes {0x31, 0x39, 0xC0, 0x36, 0x36, 0x34, 0x84, 0x83, 0x83}));
        // The stale list and the stale row-7 texts are cleared, not kept.
        QVERIFY(FWs->Device().NameList().empty());
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName").isEmpty());
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "RoomNo").isEmpty());
        QCOMPARE(ProgressPositions(*FPrompts).last(), 40);
        QCOMPARE(ProgressPositions(*FPrompts).size(), 41);
    }

    void uploadCallTable_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<QByteArray>>("starts");
        QTest::newRow("empty") << 0 << QList<QByteArray> {};
        QTest::newRow("7 entries") << 7 << QList<QByteArray> {"000"};
        QTest::newRow("8 entries") << 8 << QList<QByteArray> {"000", "007"};
        // One chunk request for each started group of seven entries: 0 entries give none, 7 give
        // one, 8 give two, 22 give four.
        QTest::newRow("22 entries") << 22 << QList<QByteArray> {"000", "007", "0\x30\x44", "0\x30\x51"};
    }
    void uploadCallTable()
    {
        QFETCH(int, entries);
        QFETCH(QList<QByteArray>, starts);
        TSimState s = Baseline();
        s.RoomTable.clear();
        for (int i = 0; i < entries; ++i)
            s.RoomTable.append({QByteArray::number(1000 + i), QStringLiteral("%1").arg(i % 32 + 1, 2, 10, QLatin1Char('0')).toLatin1()});
        FSim->Sim().SetState(s);
        QVERIFY(FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        QList<QByteArray> sent;
        for (const auto &f : Frames())
            if (f.Code == 0x83)
                sent << f.Data;
        QCOMPARE(sent, starts);
        QCOMPARE(int(FWs->Device().CallTableList().size()), entries);
    }

    // A failed step ends the upload with its message. What was read before
    // stays; the name list and the call table are handed over only whole.
    void uploadFails_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("wrongReply");
        QTest::addColumn<QString>("message");
        // How many commands ran, counting the one that failed.
        QTest::addColumn<int>("sent");
        QTest::newRow("identity") << 0x31 << 1 << false << UploadFail << 1;
        QTest::newRow("advanced") << 0x39 << 1 << false << UploadFail << 2;
        // A failed card summary gives the communication message instead of the upload message.
        QTest::newRow("card summary") << 0xC0 << 1 << false << "Communication Failure,Please try again!" << 3;
        QTest::newRow("project name") << 0x36 << 1 << false << UploadFail << 4;
        QTest::newRow("block name") << 0x36 << 2 << false << UploadFail << 5;
        QTest::newRow("slot map") << 0x34 << 1 << false << UploadFail << 6;
        QTest::newRow("second name") << 0x36 << 4 << false << UploadFail << 8;
        // A reply of the wrong class to the first name request also stops the upload at that
        // command.
        QTest::newRow("name of another class") << 0x36 << 3 << true << UploadFail << 7;
        QTest::newRow("call table count") << 0x84 << 1 << false << UploadFail << 10;
        QTest::newRow("second call chunk") << 0x83 << 2 << false << UploadFail << 12;
        // Here the first chunk answers with the wrong class, so the upload ends after 11 commands.
        QTest::newRow("chunk of another class") << 0x83 << 1 << true << UploadFail << 11;
    }
    void uploadFails()
    {
        QFETCH(int, code);
        QFETCH(int, occurrence);
        QFETCH(bool, wrongReply);
        QFETCH(QString, message);
        QFETCH(int, sent);
        MakeStaleLists(*FWs);
        FWs->Device().SetSerial(QStringLiteral("old"));
        // Before-values that show which steps of the read took effect.
        FWs->Device().SetToneSelect(2);
        if (wrongReply)
            FLink->WrongReplyAt(quint8(code), occurrence);
        else
            FLink->FailAt(quint8(code), occurrence);

        QVERIFY(!FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        CheckOneError(message);
        // Nothing after the failing command is sent.
        QCOMPARE(CodesOf(FLink->Executed()), FullUpload.mid(0, sent));
        CheckDisplayRestored();

        const TDevice_VZR40 &d = FWs->Device();
        // Index of the failed command in FullUpload. For example, "advanced" has sent 2 and
        // failedAt 1: the serial was read, but ToneSelect keeps 2.
        const int failedAt = sent - 1;
        QCOMPARE(d.Serial(), failedAt > 0 ? QStringLiteral("0123456789") : QStringLiteral("old"));
        QCOMPARE(d.ToneSelect(), failedAt > 1 ? 7 : 2);
        QCOMPARE(d.CardCount(), failedAt > 2 ? 3 : 0);
        QCOMPARE(d.ProjectName(), failedAt > 3 ? QStringLiteral("Tower") : QString());
        // Indexes up to 8 are the name steps. A failure there keeps the single stale name and
        // "Stale" at row 7; a later failure has already handed over all three names.
        if (failedAt <= 8) {
            QCOMPARE(int(d.NameList().size()), 1);
            QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName"), QStringLiteral("Stale"));
        } else {
            QCOMPARE(int(d.NameList().size()), 3);
            QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName").isEmpty());
        }
        // No row lets the call table finish, so the stale entry and its 707 code remain.
        QCOMPARE(int(d.CallTableList().size()), 1);
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserCode"), QStringLiteral("707"));
    }

    // Real trouble on the bus in the middle of an upload: it ends with the
    // upload's message within the command's limits, and the next upload
    // works once the device is back.
    void uploadBusTrouble_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("code");
        QTest::newRow("unplugged") << "unplug" << 0x34;
        QTest::newRow("silent device") << "silent" << 0x39;
        QTest::newRow("garbled replies") << "garbled" << 0x84;
    }
    void uploadBusTrouble()
    {
        QFETCH(QString, trouble);
        QFETCH(int, code);
        TDoorStationSim &sim = FSim->Sim();
        // Runs just before the first command with this code, so the trouble meets that command and
        // not an earlier one.
        FLink->BeforeAt(quint8(code), 1, [&] {
            TSimFaults f;
            if (trouble == QLatin1String("unplug"))
                sim.Unplug();
            else if (trouble == QLatin1String("silent"))
                f.NoReply = 1;
            else
                f.BadChecksum = 1;
            sim.SetFaults(f);
        });
        const std::uint32_t start = GetTickCount32();
        QVERIFY(!FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        // Each command has its own limits, so the whole failed upload must end within 60 s.
        QVERIFY(TickDiff(start) < 60000);
        CheckOneError(UploadFail);
        // The upload stops at the command that met the trouble.
        QCOMPARE(FLink->Executed().back(), quint8(code));
        CheckDisplayRestored();

        sim.SetFaults({});
        if (!sim.Plugged())
            QVERIFY(sim.Plug());
        QVERIFY(FSim->WaitLinked());
        // The old rule would otherwise fire again during the second upload.
        FLink->ClearRules();
        FPrompts->Clear();
        QVERIFY(FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Upload success!")});
    }

    // ---- a newly found device

    void checkNewDevice_data()
    {
        QTest::addColumn<QString>("recordSerial");
        // A record serial of "" stands for the first device after start; it still asks.
        QTest::addColumn<int>("answer");   // -1: no question expected
        QTest::addColumn<TCodes>("codes");
        QTest::newRow("same serial") << "0123456789" << -1 << TCodes {0x31, 0xC0};
        QTest::newRow("another serial, No") << "9999999999" << 0 << TCodes {0x31, 0xC0};
        QTest::newRow("first device after start") << "" << 0 << TCodes {0x31, 0xC0};
        // Yes reads the identity, then runs a full upload, which asks for it again.
        QTest::newRow("another serial, Yes") << "9999999999" << 1 << (TCodes {0x31} + FullUpload);
    }
    void checkNewDevice()
    {
        QFETCH(QString, recordSerial);
        QFETCH(int, answer);
        QFETCH(TCodes, codes);
        FWs->Device().SetSerial(recordSerial);
        if (answer >= 0)
            FPrompts->AnswerYesNo(answer == 1);
        QVERIFY(FWs->RunAction([this] { FWs->CheckNewDevice(); }));
        QCOMPARE(Received(), codes);

        QStringList questions;
        for (const auto &e : FPrompts->Events())
            if (e.Kind == TScriptedPrompts::TKind::Confirm)
                questions << e.Text;
        if (answer >= 0)
            QCOMPARE(questions, QStringList {QStringLiteral("Find a new device,read all info of this device or not?")});
        else
            QVERIFY(questions.isEmpty());

        // Identity and card count are refreshed whatever the answer.
        QCOMPARE(FWs->Device().Serial(), QStringLiteral("0123456789"));
        QCOMPARE(FWs->Device().CardCount(), 3);
        QCOMPARE(FView.Info.Serial, QStringLiteral("0123456789"));
        QCOMPARE(FView.Info.AccessCardNumber, QStringLiteral("3"));
        // Only a full read fills marked controls.
        QCOMPARE(FWs->DataChanged(), answer == 1);
        // Without a full read, MonTime keeps the 30 the new document holds.
        QCOMPARE(FWs->Device().MonTime(), answer == 1 ? 45 : 30);
        CheckDisplayRestored();
    }

    void checkNewDeviceIdentityFails()
    {
        FWs->Device().SetSerial(QStringLiteral("old"));
        FLink->FailAt(0x31);
        QVERIFY(!FWs->RunAction([this] { FWs->CheckNewDevice(); }));
        CheckOneError(UploadFail);
        // Only the identity command ran.
        QCOMPARE(CodesOf(FLink->Executed()), (TCodes {0x31}));
        QCOMPARE(FWs->Device().Serial(), QStringLiteral("old"));
        CheckDisplayRestored();
    }

    // ---- Parameter page

    // "Restore To Default" then "Download Parameter" sends the defaults.
    void downloadParamDefaults()
    {
        TParamValues p;
        p.MonTime = 100;
        p.RingNum = 3;
        p.UnLockRelay = 1;
        // Non-default values that the reset must replace.
        FView.SetParams(p);
        FWs->ParamPage().Btn_ResetParamsClick();
        QVERIFY(FWs->RunAction([this] { FWs->ParamPage().Btn_ParameterDownloadClick(); }));
        // One frame carrying the reset defaults.
        QCOMPARE(Received(), (TCodes {0x30}));
        QCOMPARE(Frames()[0].Data, QByteArray("1") + QByteArray("\x30\x60\x30\x70\x30\x60\x30\xC0\x35" "1101", 13));
        const TSimState s = FSim->Sim().State();
        QCOMPARE(s.MonTime, 30);
        QCOMPARE(s.CamSwitchTime, 40);
        QCOMPARE(s.WaitTime, 30);
        QCOMPARE(s.TalkTime, 90);
        QCOMPARE(s.UnlockTime, 5);
        QCOMPARE(s.MonSpeak, 1);
        QCOMPARE(s.MonUnLock, 1);
        QCOMPARE(s.UnlockRelay, 0);
        QCOMPARE(s.RingNum, 1);
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
        // The record takes the values after a successful send.
        QCOMPARE(FWs->Device().MonTime(), 30);
        CheckDisplayRestored();
    }

    void downloadParamFails()
    {
        TParamValues p;
        p.MonTime = 100;
        FView.SetParams(p);
        FLink->FailAt(0x30);
        QVERIFY(!FWs->RunAction([this] { FWs->ParamPage().Btn_ParameterDownloadClick(); }));
        CheckOneError(DownloadFail);
        // The typed 100 stays in the record and on the page, while the station keeps 45.
        QCOMPARE(FWs->Device().MonTime(), 100);
        QCOMPARE(FView.Params.MonTime, 100);
        QCOMPARE(FSim->Sim().State().MonTime, 45);
        CheckDisplayRestored();
    }

    // ---- Advance page

    // The address, language and counters are never written.
    void downloadAdvParams()
    {
        // An upload first gives the page the station's values. Setting the mark again and clearing
        // the prompts then isolates the download.
        QVERIFY(FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        FMark = FSim->Mark();
        FPrompts->Clear();
        TAdvParamValues a = FView.Adv;
        a.ToneSelect = 5;
        a.CardMemory = 0;
        a.DisplayMode = 1;
        FView.SetAdv(a);
        FView.Adv.UnlockCode1 = QStringLiteral("4321");
        FView.Adv.InputMode = QStringLiteral("11112222");
        FView.Adv.UnlockCode2 = QStringLiteral("8765");
        FView.Adv.RoomTableMode = 1;
        QVERIFY(FWs->RunAction([this] { FWs->AdvParamPage().Btn_AdvParameterDownloadClick(); }));
        QCOMPARE(Received(), (TCodes {0x40}));
        const QByteArray data = Frames()[0].Data;
        // 35 bytes. From offset 18 come unlock code 1 (4), input mode (8), room table mode (1) and
        // unlock code 2 (4): 18 + 17 = 35.
        QCOMPARE(data.size(), 35);
        QCOMPARE(data.at(0), '1');
        QCOMPARE(data.mid(18), QByteArray("4321111122221") + QByteArray("8765"));
        const TSimState s = FSim->Sim().State();
        QCOMPARE(s.ToneSelect, 5);
        QCOMPARE(s.CardMemory, 0);
        QCOMPARE(s.DisplayMode, 1);
        QCOMPARE(s.Unlockcode1, QByteArray("4321"));
        QCOMPARE(s.InputMode, QByteArray("11112222"));
        QCOMPARE(s.Unlockcode2, QByteArray("8765"));
        QCOMPARE(s.RoomTableMode, 1);
        QCOMPARE(s.Language, 5);
        QCOMPARE(s.TotalCallCount, 321);
        QCOMPARE(s.UnLockCount, 77);
        // The download also sets the station's clock.
        QVERIFY(s.Clock.isValid());
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
        CheckDisplayRestored();
    }

    // Codes or an input mode of another length would shift every later
    // field on the door station: refused, naming the field, nothing sent.
    void advParamLengthRefused_data()
    {
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("inputMode");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("wanted");
        QTest::newRow("unlock code 1 short") << "123" << "22232222" << "5678" << "Unlock Code 1" << 4;
        QTest::newRow("input mode long") << "1234" << "222322220" << "5678" << "Input Mode" << 8;
        // The wanted length is 4 for each unlock code and 8 for the input mode.
        QTest::newRow("unlock code 2 short") << "1234" << "22232222" << "56" << "Unlock Code 2" << 4;
    }
    void advParamLengthRefused()
    {
        QFETCH(QString, code1);
        QFETCH(QString, inputMode);
        QFETCH(QString, code2);
        QFETCH(QString, field);
        QFETCH(int, wanted);
        FView.Adv.UnlockCode1 = code1;
        FView.Adv.InputMode = inputMode;
        FView.Adv.UnlockCode2 = code2;
        QVERIFY(!FWs->RunAction([this] { FWs->AdvParamPage().Btn_AdvParameterDownloadClick(); }));
        QCOMPARE(FPrompts->Errors().size(), 1);
        QCOMPARE(FPrompts->Infos().size(), 0);
        const QString error = FPrompts->Errors().first();
        QVERIFY2(error.startsWith(field) && error.contains(QStringLiteral("%1 bytes").arg(wanted)), qPrintable(error));
        // Refused before any command is sent.
        QVERIFY(FLink->Executed().empty());
        QVERIFY(Received().isEmpty());
        QCOMPARE(FSim->Sim().State().Unlockcode1, QByteArray("1111"));
        CheckDisplayRestored();
    }

    // Empty codes or input mode (a new document, a device file) are read
    // from the door station first when the user agrees: only the empty ones,
    // the rest of the page is sent as it stands. No, or a failed read, sends
    // nothing.
    void advParamCodesMissing_data()
    {
        QTest::addColumn<QString>("code1");
        QTest::addColumn<QString>("inputMode");
        QTest::addColumn<QString>("code2");
        QTest::addColumn<int>("answer");      // -1: no question asked, 0: No, 1: Yes
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QByteArray>("sent"); // codes and input mode as 0x40 carries them; empty: nothing sent
        // The station's codes fill all three empties: "1111" + "22232222" + "2222".
        QTest::newRow("new document, Yes") << "" << "" << "" << 1 << false << QByteArray("1111222322222222");
        QTest::newRow("new document, No") << "" << "" << "" << 0 << false << QByteArray();
        // The typed codes stay; only the empty input mode comes from the station.
        QTest::newRow("input mode empty, Yes, typed codes kept")
            << "4321" << "" << "8765" << 1 << false << QByteArray("4321222322228765");
        QTest::newRow("unlock code 2 empty, Yes")
            << "4321" << "11112222" << "" << 1 << false << QByteArray("4321111122222222");
        QTest::newRow("codes present, no question")
            << "4321" << "11112222" << "8765" << -1 << false << QByteArray("4321111122228765");
        // The read is refused, so nothing is sent, and the upload error is shown.
        QTest::newRow("read fails") << "" << "" << "" << 1 << true << QByteArray();
    }
    void advParamCodesMissing()
    {
        QFETCH(QString, code1);
        QFETCH(QString, inputMode);
        QFETCH(QString, code2);
        QFETCH(int, answer);
        QFETCH(bool, readFails);
        QFETCH(QByteArray, sent);
        // Values of the document that differ from the door station's.
        TAdvParamValues a = FView.Adv;
        a.ToneSelect = 5;
        a.DateMode = 0;
        a.RoomTableMode = 1;
        a.UnlockCode1 = code1;
        a.InputMode = inputMode;
        a.UnlockCode2 = code2;
        FView.SetAdv(a);
        if (answer >= 0)
            FPrompts->AnswerYesNo(answer == 1);
        if (readFails)
            FLink->FailAt(0x39);
        const bool done = FWs->RunAction([this] { FWs->AdvParamPage().Btn_AdvParameterDownloadClick(); });
        // The action counts as done only when the 0x40 frame went out.
        QCOMPARE(done, !sent.isEmpty());

        QStringList asked;
        for (const TScriptedPrompts::TEvent &e : FPrompts->Events())
            if (e.Kind == TScriptedPrompts::TKind::Confirm)
                asked << e.Text;
        QCOMPARE(asked, answer < 0 ? QStringList() : QStringList {Txt::APP_ConfirmReadAdvCodes});
        // The read command is sent only when the user says Yes and the read succeeds.
        const TCodes readFirst = answer == 1 && !readFails ? TCodes {0x39} : TCodes {};
        if (sent.isEmpty()) {
            QVERIFY(!Received().contains(0x40));
            QCOMPARE(FSim->Sim().State().ToneSelect, 7);
            // No gives no message at all; only a failed read shows the error.
            QCOMPARE(FPrompts->Messages(), readFails ? QStringList {QStringLiteral("error: ") + UploadFail} : QStringList());
        } else {
            QCOMPARE(Received(), readFirst + TCodes {0x40});
            const QByteArray data = Frames().last().Data;
            // Byte 30 is skipped because it holds the room table mode between the input mode and
            // unlock code 2.
            QCOMPARE(data.mid(18, 12) + data.mid(31), sent);
            const TSimState s = FSim->Sim().State();
            QCOMPARE(s.ToneSelect, 5);
            QCOMPARE(s.DateMode, 0);
            QCOMPARE(s.RoomTableMode, 1);
            QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
            // The page shows what was sent.
            QCOMPARE(FView.Adv.UnlockCode1.toLatin1() + FView.Adv.InputMode.toLatin1() + FView.Adv.UnlockCode2.toLatin1(),
                     sent);
            QCOMPARE(FView.Adv.ToneSelect, 5);
        }
        CheckDisplayRestored();
    }

    // ---- tags

    void downloadTags()
    {
        FView.Tags.ProjectName = QStringLiteral("North Park");
        FView.Tags.DeviceName = QStringLiteral("Block 7");
        QVERIFY(FWs->RunAction([this] { FWs->InfoPage().Btn_DownloadTagsClick(); }));
        QCOMPARE(Received(), (TCodes {0x33, 0x33}));
        // The project name is sent under "00" and the block name under "01".
        QCOMPARE(Frames()[0].Data, QByteArray("00North Park"));
        QCOMPARE(Frames()[1].Data, QByteArray("01Block 7"));
        QCOMPARE(FSim->Sim().State().ProjectName, QByteArray("North Park"));
        QCOMPARE(FSim->Sim().State().DeviceName, QByteArray("Block 7"));
        QCOMPARE(FWs->Device().ProjectName(), QStringLiteral("North Park"));
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
        CheckDisplayRestored();
    }

    // A failed project name means the block name is not sent.
    void downloadTagsFails()
    {
        FView.Tags.ProjectName = QStringLiteral("North Park");
        FView.Tags.DeviceName = QStringLiteral("Block 7");
        FLink->FailAt(0x33, 1);
        QVERIFY(!FWs->RunAction([this] { FWs->InfoPage().Btn_DownloadTagsClick(); }));
        CheckOneError(DownloadFail);
        QCOMPARE(CodesOf(FLink->Executed()), (TCodes {0x33}));
        // The station keeps its old block name.
        QCOMPARE(FSim->Sim().State().DeviceName, QByteArray("Block B"));
        CheckDisplayRestored();
    }

    // ---- Room Table page

    // 22 user codes go out in four frames from positions 1, 8, 15 and 22;
    // a name without a room number is kept but not sent; address 32 is
    // sent as 0.
    void downloadRoomTable()
    {
        TMySimpleADODataset &t = FWs->RoomTablePage().Query_RoomTable;
        for (int a = 1; a <= 22; ++a)
            SetRowValue(t, a, "UserCode", QString::number(2000 + a));
        SetRowValue(t, 1, "UserName", QStringLiteral("Smith"));
        SetRowValue(t, 1, "RoomNo", QStringLiteral("1A"));
        SetRowValue(t, 2, "UserName", QStringLiteral("NoRoom"));
        // Address 3 has a room number and no name, so it sends no name.
        SetRowValue(t, 3, "RoomNo", QStringLiteral("NoName"));
        SetRowValue(t, 32, "UserName", QStringLiteral("Wang"));
        SetRowValue(t, 32, "RoomNo", QStringLiteral("801"));
        // Typed rows are a change of the document.
        QVERIFY(FWs->DataChanged());

        QVERIFY(FWs->RunAction([this] { FWs->RoomTablePage().Btn_DownloadRoomTableClick(); }));
        // 0x35, one 0x33 for each name sent (addresses 1 and 32 only), 0x85, then four 0x82
        // chunks.
        QCOMPARE(Received(), (TCodes {0x35, 0x33, 0x33, 0x85, 0x82, 0x82, 0x82, 0x82}));
        const auto frames = Frames();
        QCOMPARE(frames[1].Data, QByteArray("031[1A]Smith"));
        QCOMPARE(frames[2].Data, QByteArray("030[801]Wang"));
        const QList<QByteArray> heads = {frames[4].Data.left(4), frames[5].Data.left(4), frames[6].Data.left(4),
                                         frames[7].Data.left(4)};
        QCOMPARE(heads, (QList<QByteArray> {QByteArray("0017"), QByteArray("0087"), QByteArray("0\x30\x45" "7"),
                                            QByteArray("0\x30\x52" "1")}));
        // The last frame holds entry 22 alone: a 4-byte head plus 11 bytes.
        QCOMPARE(frames[7].Data.size(), 4 + 11);

        const TSimState s = FSim->Sim().State();
        QCOMPARE(s.RoomTable.size(), 22);
        QCOMPARE(s.RoomTable[21], (QPair<QByteArray, QByteArray> {"2022", "22"}));
        QCOMPARE(s.Names[0], QByteArray("[1A]Smith"));
        QVERIFY(s.Names[1].isEmpty());
        // Baseline's Jones at address 5 is gone, and address 2 was never sent.
        QVERIFY(s.Names[4].isEmpty());
        QCOMPARE(s.Names[31], QByteArray("[801]Wang"));

        const TDevice_VZR40 &d = FWs->Device();
        QCOMPARE(int(d.NameList().size()), 3);
        // The record keeps the name without a room number even though it was not sent.
        QCOMPARE(d.NameList()[1]->OwnerName(), QStringLiteral("NoRoom"));
        QCOMPARE(int(d.CallTableList().size()), 22);
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
        // The bar's maximum for this download is 35.
        QCOMPARE(FPrompts->ProgressMax(), 35);
        // Sent to the door station, not saved.
        QVERIFY(FWs->DataChanged());
        CheckDisplayRestored();
    }

    void downloadEmptyRoomTable()
    {
        QVERIFY(FWs->RunAction([this] { FWs->RoomTablePage().Btn_DownloadRoomTableClick(); }));
        // An empty table still sends the two begin commands, and they empty the station's lists.
        QCOMPARE(Received(), (TCodes {0x35, 0x85}));
        const TSimState s = FSim->Sim().State();
        QVERIFY(s.RoomTable.isEmpty());
        QVERIFY(s.Names[0].isEmpty());
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
    }

    // Commands already sent keep their effect; the record keeps what was
    // collected.
    void downloadRoomTableFails_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("realFault");
        QTest::newRow("begin names") << 0x35 << 1 << false;
        QTest::newRow("second name") << 0x33 << 2 << false;
        QTest::newRow("begin call table") << 0x85 << 1 << false;
        QTest::newRow("second chunk") << 0x82 << 2 << false;
        QTest::newRow("silent device at the call table") << 0x85 << 1 << true;
    }
    void downloadRoomTableFails()
    {
        QFETCH(int, code);
        QFETCH(int, occurrence);
        QFETCH(bool, realFault);
        TMySimpleADODataset &t = FWs->RoomTablePage().Query_RoomTable;
        for (int a = 1; a <= 10; ++a)
            SetRowValue(t, a, "UserCode", QString::number(3000 + a));
        SetRowValue(t, 1, "UserName", QStringLiteral("Smith"));
        SetRowValue(t, 1, "RoomNo", QStringLiteral("1A"));
        SetRowValue(t, 4, "UserName", QStringLiteral("Lee"));
        SetRowValue(t, 4, "RoomNo", QStringLiteral("4D"));
        // A real fault: the station drops the acknowledgement of this command.
        if (realFault) {
            FLink->BeforeAt(quint8(code), occurrence, [this] {
                TSimFaults f;
                f.DropAck = 1;
                FSim->Sim().SetFaults(f);
            });
        } else {
            FLink->FailAt(quint8(code), occurrence);
        }
        QVERIFY(!FWs->RunAction([this] { FWs->RoomTablePage().Btn_DownloadRoomTableClick(); }));
        FSim->Sim().SetFaults({});
        CheckOneError(DownloadFail);
        QCOMPARE(FLink->Executed().back(), quint8(code));
        CheckDisplayRestored();

        const TSimState s = FSim->Sim().State();
        // Jones at address 5 is cleared unless 0x35 itself failed.
        QCOMPARE(s.Names[4].isEmpty(), code != 0x35);
        // Lee at address 4 is on the station only if both name sends got through.
        QCOMPARE(s.Names[3], code == 0x85 || code == 0x82 ? QByteArray("[4D]Lee") : QByteArray());
        // The table holds 7 when the first chunk of seven landed before the failure; otherwise the
        // Baseline 8 remain.
        QCOMPARE(s.RoomTable.size(), code == 0x82 ? 7 : 8);
        // The record keeps the two collected names and ten codes whatever step failed.
        QCOMPARE(int(FWs->Device().NameList().size()), 2);
        QCOMPARE(int(FWs->Device().CallTableList().size()), 10);
    }

    // A user code that needs more than 8 bytes in the code page is refused
    // before the door station's lists are cleared.
    void roomTableUserCodeTooLong()
    {
        const QByteArray codePage = AnsiCodePage();
        SetAnsiCodePage("GBK");
        SetRowValue(FWs->RoomTablePage().Query_RoomTable, 4, "UserCode", QString::fromUtf8("\u4E00\u4E8C\u4E09\u56DB\u4E94"));
        const bool ran = FWs->RunAction([this] { FWs->RoomTablePage().Btn_DownloadRoomTableClick(); });
        // The code page is restored before any check can return early.
        SetAnsiCodePage(codePage);
        QVERIFY(!ran);
        QCOMPARE(FPrompts->Errors().size(), 1);
        // The error names the row by its two-digit address.
        QVERIFY(FPrompts->Errors().first().contains(QLatin1String("04")));
        QVERIFY(FLink->Executed().empty());
        // The station's lists were not cleared.
        QCOMPARE(FSim->Sim().State().RoomTable.size(), 8);
        CheckDisplayRestored();
    }

    // A text the code page lacks characters of would reach the door station
    // as "?": refused, its field named, before anything is sent.
    void textTheCodePageCannotHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("named");
        QTest::newRow("project name") << "ProjectName" << "Project Name \"Dvořák\"";
        QTest::newRow("block name") << "DeviceName" << "Block Name \"Dvořák\"";
        QTest::newRow("room table name") << "UserName" << "User Name (Address 05) \"Dvořák\"";
        QTest::newRow("room number") << "RoomNo" << "Room No. (Address 05) \"Dvořák\"";
    }
    void textTheCodePageCannotHold()
    {
        QFETCH(QString, field);
        QFETCH(QString, named);
        const QString czech = QStringLiteral("Dvořák");
        const QByteArray codePage = AnsiCodePage();
        SetAnsiCodePage("WINDOWS-1252");
        bool ran = false;
        // Project and block names go through the tags download; user names and room numbers go
        // through the room table download.
        if (field.endsWith(QLatin1String("Name")) && field != QLatin1String("UserName")) {
            FView.Tags.ProjectName = field == QLatin1String("ProjectName") ? czech : QStringLiteral("North Park");
            FView.Tags.DeviceName = field == QLatin1String("DeviceName") ? czech : QStringLiteral("Block 7");
            ran = FWs->RunAction([this] { FWs->InfoPage().Btn_DownloadTagsClick(); });
        } else {
            TMySimpleADODataset &t = FWs->RoomTablePage().Query_RoomTable;
            SetRowValue(t, 1, "UserName", QStringLiteral("Smith"));
            SetRowValue(t, 1, "RoomNo", QStringLiteral("1A"));
            SetRowValue(t, 5, "UserName", field == QLatin1String("UserName") ? czech : QStringLiteral("Lee"));
            SetRowValue(t, 5, "RoomNo", field == QLatin1String("RoomNo") ? czech : QStringLiteral("5E"));
            ran = FWs->RunAction([this] { FWs->RoomTablePage().Btn_DownloadRoomTableClick(); });
        }
        SetAnsiCodePage(codePage);
        QVERIFY(!ran);
        QCOMPARE(FPrompts->Errors().size(), 1);
        const QString error = FPrompts->Errors().first();
        // The error names the field, the code page as "(1252)" and the character it lacks.
        QVERIFY2(error.startsWith(named) && error.contains(QLatin1String("(1252)")) && error.contains(QStringLiteral(": ř.")),
                 qPrintable(error));
        QVERIFY(FLink->Executed().empty());
        CheckDisplayRestored();
    }

    // Without windows, as the command-line tool works: upload into a file,
    // and the advanced group from a device file, which holds no unlock
    // codes, so they come from the door station first.
    void withoutWindows()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("upload.ddx"));
        TFakeView view;
        {
            TDeviceWorkspace ws(*FLink, *FPrompts);
        // The view is attached after the workspace is built.
        view.Start(ws);
            QVERIFY(ws.RunAction([&] { ws.Btn_UploadClick(); }));
            QVERIFY(ws.RunAction([&] { ws.SaveDeviceFile(file); }));
            TDevice_VZR40 saved;
            saved.LoadFromFile(file);
            QCOMPARE(saved.MonTime(), 45);
            QCOMPARE(saved.ProjectName(), QStringLiteral("Tower"));
            QCOMPARE(int(saved.NameList().size()), 3);
            QCOMPARE(int(saved.CallTableList().size()), 8);
        }
        FPrompts->Clear();
        FMark = FSim->Mark();

        TDeviceWorkspace ws(*FLink, *FPrompts);
        view.Start(ws);
        QVERIFY(ws.RunAction([&] { ws.OpenDeviceFile(QStringLiteral(VZR40_TEST_DATA "/windows_device.ddx")); }));
        FPrompts->AnswerYesNo(true);
        QVERIFY(ws.RunAction([&] { ws.AdvParamPage().Btn_AdvParameterDownloadClick(); }));
        // The empty codes of the device file were read from the station (0x39) before 0x40.
        QCOMPARE(ws.Device().Unlockcode1(), QByteArray("1111"));
        QCOMPARE(ws.Device().DateMode(), 1);
        QCOMPARE(Received(), (TCodes {0x39, 0x40}));
        const TSimState s = FSim->Sim().State();
        QCOMPARE(s.DateMode, 1);
        QCOMPARE(s.CardMemory, 0);
        QCOMPARE(s.Unlockcode1, QByteArray("1111"));
        QCOMPARE(s.Unlockcode2, QByteArray("2222"));
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("info: Download success!")});
    }

    // Two workspaces in one process, each with its own prompts: messages,
    // the busy cursor and the "operation running" mark stay with their own
    // workspace, and one ending leaves nothing behind for the other.
    void twoWorkspaces()
    {
        TFakeView firstView;
        TFakeView secondView;
        TScriptedPrompts secondPrompts;
        TDeviceWorkspace second(*FLink, secondPrompts);
        secondView.Start(second);
        bool firstRunning = false;
        // Both flags start opposite to the expected values, so passing checks show that the lambda
        // ran.
        bool secondRunning = true;
        {
            TScriptedPrompts firstPrompts;
            TDeviceWorkspace first(*FLink, firstPrompts);
        firstView.Start(first);
            FLink->BeforeAt(0x39, 1, [&] {
                firstRunning = first.OperationRunning();
                secondRunning = second.OperationRunning();
            });
            QVERIFY(first.RunAction([&] { first.Btn_UploadClick(); }));
            QVERIFY(firstRunning);
            QVERIFY(!secondRunning);
            QCOMPARE(firstPrompts.Infos(), QStringList {Txt::APP_UploadSucc});
            QVERIFY(firstPrompts.BusyDepth() == 0);
            QCOMPARE(firstView.Tags.ProjectName, QStringLiteral("Tower"));
        }
        // The rule's lambda refers to first, which is gone; it must not fire again.
        FLink->ClearRules();
        QVERIFY(secondPrompts.Events().empty());
        // The first workspace's upload reached neither the second workspace's prompts nor its
        // view.
        QVERIFY(secondView.Tags.ProjectName.isEmpty());

        QVERIFY(second.RunAction([&] { second.InfoPage().ReadDeviceIdentity(); }));
        QVERIFY(!second.RunAction([&] { second.OpenDeviceFile(QStringLiteral("/nonexistent/dev.ddx")); }));
        QCOMPARE(secondPrompts.Errors().size(), 1);
        QCOMPARE(secondView.Info.Serial, QStringLiteral("0123456789"));
        // The fixture's own prompts saw nothing from either workspace.
        QVERIFY(FPrompts->Events().empty());
    }

    // What the Information page shows passes through the custom labels;
    // the record keeps what the device reported.
    void identityWithCustomLabels()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("CusLabel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Entries for the model, the version and the serial.
        ini.write("vzr40=Door Panel\r\nV2.05=Release 2\r\n0123456789=hidden\r\n");
        ini.close();
        const QString oldAppPath = AppPath();
        SetAppPathForTesting(dir.path() + QLatin1Char('/'));
        TFakeView view;
        TDeviceWorkspace ws(*FLink, *FPrompts);
        view.Start(ws);
        // The path is restored before the read, yet the labels still apply, so they were read
        // while the workspace was built and started.
        SetAppPathForTesting(oldAppPath);
        QVERIFY(ws.RunAction([&] { ws.InfoPage().ReadDeviceIdentity(); }));
        QCOMPARE(view.Info.Model, QStringLiteral("Door Panel"));
        QCOMPARE(view.Info.SoftVersion, QStringLiteral("Release 2"));
        // The serial is shown as reported; its entry has no effect.
        QCOMPARE(view.Info.Serial, QStringLiteral("0123456789"));
        QCOMPARE(ws.Device().Model(), QStringLiteral("VZR40"));
        // DeviceInfoTexts gives exactly what the view received.
        QCOMPARE(ws.InfoPage().DeviceInfoTexts(), view.Info);
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceDevice)
#include "tst_workspace_device.moc"
