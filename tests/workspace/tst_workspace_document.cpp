// The workspace's document: creation, New, Open, Save, Save As with the
// scripted file dialogs, the change mark, and the handlers that must not
// touch the bus without a device.
#include <QtTest>


#include "common/errors.h"
#include "common/scripted_prompts.h"
#include "common/utility.h"
#include "l10n/language_str.h"
#include "protocol/device_cmd.h"
#include "support/test_util.h"
#include "support/workspace_setup.h"
#include "workspace/workspace.h"

namespace {

// Path of the device file that the open, openDialog and openGiven tests read. open() expects from
// it MonTime 45, RingNum 4, ToneSelect 7, four name entries and four call table entries.
const QString Fixture = QStringLiteral(VZR40_TEST_DATA "/windows_device.ddx");

// No door station: nothing is linked and every command fails.
class TDeadLink : public TDeviceLink {
public:
    // Reporting no link makes the workspace treat every handler as running without a device.
    bool DeviceLinked() const override { return false; }
    // Each command's code is appended to Executed before it fails. Tests use the list to prove
    // that nothing reached the bus, or that exactly one command was tried.
    void Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result) override
    {
        Executed << Cmd.CmdCode();
        Result.ExecuteSucc = false;
    }
    // The tracing hooks do nothing, and TakeTraceRecords hands back an empty vector, so no trace
    // data ever appears.
    void SetDetectDev(bool) override {}
    void SetTracing(bool) override {}
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override { return {}; }
    void ClearTraceRecords() override {}

    // Command codes in call order. init clears the list, so each test sees only its own commands.
    QList<quint8> Executed;
};

// A failed open makes QVERIFY return from this helper only. The calling test goes on, but the
// failure is recorded.
void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// Builds a minimal device file whose Device element carries the given attributes. It is encoded as
// UTF-16 little-endian with a leading FF FE byte order mark. This lets openRejected supply files
// that parse as XML but hold wrong values.
QByteArray Utf16Device(const QString &DeviceAttributes)
{
    // The caller's attribute text replaces %1 verbatim, so it must already be valid XML attribute
    // syntax.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n<Root>\r\n"
                                       "  <FileInfo PCName=\"PC\" ExportTime=\"2020-01-01 00:00:00\" XMLFileVer=\"V1.0\"/>\r\n"
                                       "  <Device %1/>\r\n</Root>\r\n")
                            .arg(DeviceAttributes);
    QByteArray bytes("\xFF\xFE");
    // Each QChar is written low byte first. For example 'D' (0x0044) becomes 0x44 followed by
    // 0x00.
    for (QChar c : xml) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

} // namespace

// The dead link, the fake view and the temporary folder live for the whole run. The prompts and
// the workspace are rebuilt in init for each test and dropped in cleanup.
class TestWorkspaceDocument : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // The link outlives every workspace built on it, because the workspace is reset in cleanup
    // while the link stays.
    TDeadLink FLink;
    TFakeView FView;
    // This is recreated per test so that answers scripted in one test cannot be consumed by the
    // next.
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TDeviceWorkspace> FWs;

    // Rebuilds the workspace wired to the link, view and current prompts. Custom labels are read
    // at this point, which is why creationReadsCustomLabels writes CusLabel.ini first and then
    // calls this again.
    void Create()
    {
        CreateWorkspace(FWs, FLink, FView, *FPrompts);
    }

    // A document that holds something at address 7 and has changes.
    void MakeStaleDocument()
    {
        // MakeStaleLists fills the record and room table with one "Stale" entry at address 7. The
        // tests then check whether Open, New or a failed open keeps or drops that entry.
        MakeStaleLists(*FWs);
        FWs->MarkChanged();
    }

private slots:
    void initTestCase()
    {
        // A failed temporary folder would send the app path, and with it CusLabel.ini, to an
        // unknown place.
        QVERIFY(FDir.isValid());
        // The trailing slash is included so the path can be joined directly to file names such as
        // CusLabel.ini.
        SetAppPathForTesting(FDir.path() + QLatin1Char('/'));
    }

    // Order matters here. The prompts must exist before Create, because the workspace holds them
    // by reference. The old workspace was already reset in cleanup, so nothing still points at the
    // replaced prompts.
    void init()
    {
        FLink.Executed.clear();
        FPrompts = std::make_unique<TScriptedPrompts>();
        Create();
    }

    void cleanup()
    {
        // Any prompt the test did not script fails it, with all such prompts listed and joined by
        // "; ".
        QVERIFY2(FPrompts->Unexpected().isEmpty(), qPrintable(FPrompts->Unexpected().join(QLatin1String("; "))));
        // A non-zero depth would mean some action entered the busy state and never left it.
        QCOMPARE(FPrompts->BusyDepth(), 0);
        // The workspace goes before its label file, so the next Create starts without custom
        // labels unless a test writes them again.
        FWs.reset();
        QFile::remove(FDir.filePath(QStringLiteral("CusLabel.ini")));
    }

    // The workspace is built directly here, not through Create. Start is then called by hand, and
    // the MonTime of 99 set beforehand proves that Start overwrites the view with default
    // parameters.
    void creation()
    {
        FView.Params.MonTime = 99;
        FWs = std::make_unique<TDeviceWorkspace>(FLink, *FPrompts);
        FView.Start(*FWs);
        QCOMPARE(FView.Params, TParamValues {});
        QVERIFY(!FWs->DataChanged());
        QVERIFY(FWs->Device().Model().isEmpty());
        // A fresh room table already has 32 rows, while the card list is open but empty.
        QCOMPARE(FWs->RoomTablePage().Query_RoomTable.RecordCount(), 32);
        QVERIFY(FWs->CardFilePage().Query_Access.Active());
        QCOMPARE(FWs->CardFilePage().Query_Access.RecordCount(), 0);
        QVERIFY(!FWs->InfoPage().CusLabelList());
        QVERIFY(FLink.Executed.isEmpty());
    }

    // The label file maps a lowercase model key to a display name. A device reporting "VZR40"
    // therefore shows "Door Panel", while the record keeps "VZR40", so the lookup ignores case.
    void creationReadsCustomLabels()
    {
        WriteFile(FDir.filePath(QStringLiteral("CusLabel.ini")), "vzr40=Door Panel\r\n");
        Create();
        QVERIFY(FWs->InfoPage().CusLabelList());
        FWs->Device().SetModel(QStringLiteral("VZR40"));
        FWs->InfoPage().ShowDeviceInfo();
        QCOMPARE(FView.Info.Model, QStringLiteral("Door Panel"));
        QCOMPARE(FWs->Device().Model(), QStringLiteral("VZR40"));
    }

    // The connected device's identity and card summary stay; the pages show
    // the defaults and the room table is empty.
    void newDevice()
    {
        // The identity and card fields set here are expected to survive NewDevice, while MonTime
        // 120 and ToneSelect 9 are expected to return to 30 and 3.
        FWs->Device().SetModel(QStringLiteral("VZR40"));
        FWs->Device().SetHaveAccess(true);
        FWs->Device().SetCardCount(12);
        FWs->Device().SetMonTime(120);
        FWs->Device().SetToneSelect(9);
        MakeStaleDocument();
        FWs->ParamPage().ShowParams();
        // Captured so the test can show that NewDevice does not redraw the info page.
        const int infoShown = FView.InfoShown;

        FWs->NewDevice();
        QCOMPARE(FWs->Device().MonTime(), 30);
        QCOMPARE(FView.Params, TParamValues {});
        QCOMPARE(FView.Adv.ToneSelect, 3);
        QCOMPARE(FWs->Device().Model(), QStringLiteral("VZR40"));
        QCOMPARE(FWs->Device().CardCount(), 12);
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName").isEmpty());
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserCode").isEmpty());
        // An unnamed document is titled with "UnNamed" after the application prefix.
        QCOMPARE(FView.Title, QStringLiteral("VZR40-Config - UnNamed"));
        QCOMPARE(FWs->DocumentTitle(), FView.Title);
        QVERIFY(!FWs->DataChanged());
        QCOMPARE(FView.InfoShown, infoShown);
    }

    // The first Open is cancelled. The action still succeeds, the change mark stays, and the title
    // is never set, so it stays empty on the fake view.
    void openDialog()
    {
        FWs->MarkChanged();
        FPrompts->AnswerOpenFile(std::nullopt);
        QVERIFY(FWs->RunAction([this] { FWs->LoadFromFile(); }));
        QCOMPARE(FPrompts->LastDialog.Title, QStringLiteral("Open"));
        QCOMPARE(FPrompts->LastDialog.Filter, QStringLiteral("Device File (*.ddx)|*.ddx|All Files (*.*)|*.*"));
        QCOMPARE(FPrompts->LastDialog.DefaultExt, QStringLiteral("*.ddx"));
        QVERIFY(FPrompts->LastDialog.MustExist);
        QVERIFY(FWs->DataChanged());
        QVERIFY(FView.Title.isEmpty());

        FPrompts->AnswerOpenFile(Fixture);
        QVERIFY(FWs->RunAction([this] { FWs->LoadFromFile(); }));
        // The title shows the file path in native separators, while the record keeps the path
        // exactly as given.
        QCOMPARE(FView.Title, QStringLiteral("VZR40-Config - ") + QDir::toNativeSeparators(Fixture));
        QCOMPARE(FWs->Device().DeviceFile(), Fixture);
    }

    // Filling the pages marks the document; Open clears the mark after it.
    // The room table holds the file's lists alone.
    void open()
    {
        // Stale content is placed first so the test can show that Open replaces the lists rather
        // than merging into them. Row 7 ends up empty.
        MakeStaleDocument();
        QVERIFY(FWs->RunAction([this] { FWs->OpenDeviceFile(Fixture); }));
        QVERIFY(FPrompts->Messages().isEmpty());
        // Filling the pages sets the mark, so Open has to clear it afterwards for this check to
        // hold.
        QVERIFY(!FWs->DataChanged());
        QCOMPARE(FView.Params.MonTime, 45);
        QCOMPARE(FView.Params.RingNum, 4);
        QCOMPARE(FView.Adv.ToneSelect, 7);
        QCOMPARE(FView.Tags.ProjectName, QString::fromUtf8("R\u00E9sidence Z\u00FCrich"));
        QCOMPARE(FView.Info.Model, QStringLiteral("VZR40"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 1, "UserName"), QString::fromUtf8("M\u00FCller"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 32, "RoomNo"), QStringLiteral("801"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 32, "UserCode"), QStringLiteral("12345678"));
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName").isEmpty());
        QVERIFY(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserCode").isEmpty());
        QCOMPARE(int(FWs->Device().NameList().size()), 4);
        QCOMPARE(int(FWs->Device().CallTableList().size()), 4);
    }

    // Entries for an address beyond the two-digit column have no row; they
    // must not land on the address their first digits spell.
    void openKeepsLongAddressesOffTheTable()
    {
        // Names use addresses 12, 123 and 1; call entries use "12", "123", "01" and "011". Row 12
        // must get "Twelve" and code "1212", not "Intruder" from 123. Row 1 must keep code "101"
        // from "01", not "8888" from "011".
        TDevice_VZR40 written;
        TNameList names;
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Twelve"), 12, QStringLiteral("12A")));
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Intruder"), 123, QStringLiteral("999")));
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("One"), 1, QStringLiteral("1A")));
        written.SetNameList(names);
        TCallTableList calls;
        calls.push_back(std::make_unique<TCallTableItem>(QByteArray("1212"), QByteArray("12")));
        calls.push_back(std::make_unique<TCallTableItem>(QByteArray("9999"), QByteArray("123")));
        calls.push_back(std::make_unique<TCallTableItem>(QByteArray("101"), QByteArray("01")));
        calls.push_back(std::make_unique<TCallTableItem>(QByteArray("8888"), QByteArray("011")));
        written.SetCallTableList(calls);
        const QString path = FDir.filePath(QStringLiteral("long-addresses.ddx"));
        // The file is written straight from a device record, so it can hold addresses that the
        // room table would never produce.
        written.SaveToFile(path);

        QVERIFY(FWs->RunAction([&] { FWs->OpenDeviceFile(path); }));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 12, "UserName"), QStringLiteral("Twelve"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 12, "RoomNo"), QStringLiteral("12A"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 12, "UserCode"), QStringLiteral("1212"));
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 1, "UserCode"), QStringLiteral("101"));
        // What a download would send.
        FWs->CollectAll();
        QCOMPARE(int(FWs->Device().NameList().size()), 2);
        QCOMPARE(int(FWs->Device().CallTableList().size()), 2);
    }

    void openRejected_data()
    {
        // Each row's message must appear in the error text. An empty message matches any error, so
        // those rows only check that exactly one error was shown.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("another device type") << Utf16Device(QStringLiteral("DeviceType=\"KZ-7\"")) << "Invalid file";
        QTest::newRow("not XML") << QByteArray("this is no device file") << "";
        QTest::newRow("bad number") << Utf16Device(QStringLiteral("DeviceType=\"VZR40\" DevProjectName=\"P\" DeviceName=\"D\" MonTime=\"abc\""))
                                    << "";
        // Empty content means no file is created at the path.
        QTest::newRow("missing") << QByteArray() << "does not exist";
        // Taken for an empty file, a folder would clear the room table.
        QTest::newRow("folder") << QByteArray("folder") << "rejected.ddx\" is a folder, not a device file.";
        QTest::newRow("named pipe") << QByteArray("fifo") << "rejected.ddx\" is a named pipe, not a device file.";
    }
    void openRejected()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = FDir.filePath(QStringLiteral("rejected.ddx"));
        // Both calls clear whatever an earlier row left at the path, whether a file or a folder.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (content == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (content == "fifo" && !HasNamedPipes)
            QSKIP("no named pipes here");
        else if (content == "fifo")
            QVERIFY(MakeNamedPipe(path));
        else if (!content.isEmpty())
            WriteFile(path, content);
        // NewDevice between the two stale fills clears the document name and sets the "UnNamed"
        // title. The second fill leaves the document changed with stale lists, just before the
        // failing open.
        MakeStaleDocument();
        FWs->NewDevice();
        MakeStaleDocument();

        // A rejected file makes the action report failure with exactly one error, leaving the
        // mark, title, name, project name and stale lists as they were.
        QVERIFY(!FWs->RunAction([&] { FWs->OpenDeviceFile(path); }));
        QCOMPARE(FPrompts->Errors().size(), 1);
        QVERIFY2(FPrompts->Errors().first().contains(message), qPrintable(FPrompts->Errors().first()));
        QVERIFY(FWs->DataChanged());
        QCOMPARE(FView.Title, QStringLiteral("VZR40-Config - UnNamed"));
        // Nothing of a file taken only in part reaches the record, not even
        // its name, which a later Save would overwrite.
        QVERIFY(FWs->Device().DeviceFile().isEmpty());
        QVERIFY(FWs->Device().ProjectName().isEmpty());
        QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName"), QStringLiteral("Stale"));
        QCOMPARE(int(FWs->Device().NameList().size()), 1);
        QCOMPARE(FWs->Device().NameList().front()->OwnerName(), QStringLiteral("Stale"));
        QCOMPARE(int(FWs->Device().CallTableList().size()), 1);
    }

    // A file handed to the program (named at the start, dropped on the
    // window) opens as its extension says, after the questions Open asks;
    // a path that is no such file is reported and changes nothing.
    void openGiven_data()
    {
        QTest::addColumn<QString>("name");
        // "broken" and "text" write the same bytes. They differ only in the extension each row
        // uses, and hence in which kind of file is tried.
        QTest::addColumn<QString>("make"); // device, cards, folder, text, broken, or nothing
        QTest::addColumn<bool>("listChanged");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("error"); // empty: opened
        // Kinds are stored as int so the data columns can hold them.
        const int device = int(TGivenFileKind::Device);
        const int cards = int(TGivenFileKind::Cards);
        const int unknown = int(TGivenFileKind::Unknown);
        const QString deviceQuestion = Txt::APP_ConfirmFileSave;
        const QString listQuestion = Txt::APP_QuerySaveAccessFile;
        QTest::newRow("device file") << "site.ddx" << "device" << false << device << QStringList {deviceQuestion} << "";
        QTest::newRow("device file, capitals") << "SITE.DDX" << "device" << false << device << QStringList {deviceQuestion} << "";
        // When the card list has changes, its own save question comes before the device question.
        QTest::newRow("device file, list changed")
            << "site.ddx" << "device" << true << device << QStringList {listQuestion, deviceQuestion} << "";
        // A card file asks nothing about the device document, because only the card list is
        // replaced.
        QTest::newRow("card file") << "cards.acd" << "cards" << false << cards << QStringList {} << "";
        QTest::newRow("card file, list changed") << "cards.acd" << "cards" << true << cards << QStringList {listQuestion} << "";
        QTest::newRow("missing device file") << "gone.ddx" << "" << false << device << QStringList {deviceQuestion}
                                             << "does not exist";
        QTest::newRow("missing card file") << "gone.acd" << "" << false << cards << QStringList {} << "no such file";
        QTest::newRow("broken device file") << "broken.ddx" << "broken" << false << device << QStringList {deviceQuestion} << "";
        QTest::newRow("broken card file") << "broken.acd" << "broken" << false << cards << QStringList {} << "";
        QTest::newRow("folder") << "site" << "folder" << false << unknown << QStringList {}
                                << "site\" is a folder, not a device file or an access card file.";
        // The kind follows the extension alone, so a folder named site.ddx is still taken as a
        // device file and the device question is asked before it fails.
        QTest::newRow("folder named as a device file") << "site.ddx" << "folder" << false << device
                                                       << QStringList {deviceQuestion} << "is a folder";
        QTest::newRow("other extension") << "notes.txt" << "text" << false << unknown << QStringList {}
                                         << "notes.txt\" is neither a device file (*.ddx) nor an access card file (*.acd).";
        QTest::newRow("missing, other extension") << "gone.txt" << "" << false << unknown << QStringList {}
                                                  << "does not exist";
        QTest::newRow("no extension") << "README" << "text" << false << unknown << QStringList {} << "neither a device file";
    }
    void openGiven()
    {
        QFETCH(QString, name);
        QFETCH(QString, make);
        QFETCH(bool, listChanged);
        QFETCH(int, kind);
        QFETCH(QStringList, asked);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The make column decides what is placed at the path. device copies the fixture, cards
        // saves a two-card list, and folder creates a folder. An empty value leaves the path
        // missing.
        if (make == QLatin1String("device"))
            QVERIFY(QFile::copy(Fixture, path));
        else if (make == QLatin1String("cards"))
            TDevice_VZR40::SaveCardList(TCardList {{QStringLiteral("00200002"), QStringLiteral("02"), QString()},
                                                   {QStringLiteral("00200003"), QStringLiteral("03"), QString()}},
                                        QStringLiteral("00012345"), QStringLiteral("00000000"), path);
        else if (make == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (make == QLatin1String("text") || make == QLatin1String("broken"))
            WriteFile(path, "this is no file of this program");
        // The card list and the document both hold something of their own.
        if (listChanged) {
            // Importing one CSV card gives the card list unsaved changes, which makes
            // OpenGivenFile ask its card-list question.
            const QString csv = dir.filePath(QStringLiteral("typed.csv"));
            WriteFile(csv, "Card No.,User Code\r\n00100001,01\r\n");
            QVERIFY(FWs->RunAction([&] { FWs->CardFilePage().ImportCsvFrom(csv); }));
            QVERIFY(FWs->CardFilePage().AccessFileChange());
        }
        MakeStaleDocument();
        const int cardsBefore = FWs->CardFilePage().Query_Access.RecordCount();
        // Answers are queued in the order the questions are expected. The card-list question gets
        // No on its Yes/No/Cancel prompt, and the device question is declined.
        for (const QString &question : asked) {
            if (question == Txt::APP_QuerySaveAccessFile)
                FPrompts->AnswerYesNoCancel(TConfirmResult::No);
            else
                FPrompts->AnswerYesNo(false);
        }
        // Clearing happens after the answers are queued and before the call, so the events read
        // below come from OpenGivenFile alone.
        FPrompts->Clear();

        // The kind depends only on the name, so it is checked even for paths that do not exist.
        QCOMPARE(int(GivenFileKind(path)), kind);
        std::optional<TGivenFileKind> opened;
        const bool ok = FWs->RunAction([&] { opened = FWs->OpenGivenFile(path); });
        QStringList questions;
        // Both Yes/No and Yes/No/Cancel prompts count as questions. Their texts are compared in
        // order with the row's list.
        for (const auto &e : FPrompts->Events())
            if (e.Kind == TScriptedPrompts::TKind::Confirm || e.Kind == TScriptedPrompts::TKind::ConfirmCancel)
                questions << e.Text;
        QCOMPARE(questions, asked);
        const bool opens = make == QLatin1String("device") || make == QLatin1String("cards");
        // Only real device and card files succeed. Broken, missing, folder and foreign files each
        // fail with exactly one error.
        QCOMPARE(ok, opens);
        if (opens) {
            QVERIFY(FPrompts->Errors().isEmpty());
            QCOMPARE(int(*opened), kind);
        } else {
            QCOMPARE(FPrompts->Errors().size(), 1);
            QVERIFY2(FPrompts->Errors().first().contains(error), qPrintable(FPrompts->Errors().first()));
        }
        // Opening a device file names the document and clears its mark. Every other case must
        // leave the stale document untouched.
        if (opens && kind == int(TGivenFileKind::Device)) {
            QCOMPARE(FWs->Device().DeviceFile(), path);
            QVERIFY(!FWs->DataChanged());
        } else {
            // Nothing of the document changes.
            QVERIFY(FWs->Device().DeviceFile().isEmpty());
            QVERIFY(FWs->DataChanged());
            QCOMPARE(RowValue(FWs->RoomTablePage().Query_RoomTable, 7, "UserName"), QStringLiteral("Stale"));
        }
        // Opening a card file loads its two cards, records its path and starts with no changes.
        // Otherwise the card count and the empty path are kept.
        if (opens && kind == int(TGivenFileKind::Cards)) {
            QCOMPARE(FWs->CardFilePage().CurrAccessFile(), path);
            QCOMPARE(FWs->CardFilePage().Query_Access.RecordCount(), 2);
            QVERIFY(!FWs->CardFilePage().AccessFileChange());
        } else {
            QCOMPARE(FWs->CardFilePage().Query_Access.RecordCount(), cardsBefore);
            QVERIFY(FWs->CardFilePage().CurrAccessFile().isEmpty());
        }
    }

    // Save on an unnamed document runs Save As; cancelling it aborts and
    // leaves the document unnamed and changed.
    void saveUnnamedCancelled()
    {
        // NewDevice leaves the document unnamed, so Save has to fall back to the Save As dialog.
        FWs->NewDevice();
        FWs->MarkChanged();
        FPrompts->AnswerSaveFile(std::nullopt);
        QVERIFY(!FWs->RunAction([this] { FWs->Save(); }));
        QCOMPARE(FPrompts->LastDialog.Title, QStringLiteral("Save"));
        // Save As offers only the device filter and does not itself ask about overwriting.
        QCOMPARE(FPrompts->LastDialog.Filter, QStringLiteral("Device File (*.ddx)|*.ddx"));
        QCOMPARE(FPrompts->LastDialog.DefaultExt, QStringLiteral("*.ddx"));
        QVERIFY(!FPrompts->LastDialog.ConfirmOverwrite);
        QVERIFY(FPrompts->Messages().isEmpty());
        QVERIFY(FWs->DataChanged());
        QVERIFY(FWs->Device().DeviceFile().isEmpty());
        QCOMPARE(FView.Title, QStringLiteral("VZR40-Config - UnNamed"));
    }

    // What the pages hold is what is written; a second Save asks nothing.
    void saveAsThenSave()
    {
        // Any earlier file is removed so the result is produced only by these saves.
        const QString path = FDir.filePath(QStringLiteral("saved.ddx"));
        QFile::remove(path);
        FWs->NewDevice();
        TParamValues p;
        p.MonTime = 77;
        FView.SetParams(p);
        FView.Tags.ProjectName = QStringLiteral("Tower");
        SetRowValue(FWs->RoomTablePage().Query_RoomTable, 12, "UserName", QStringLiteral("Brown"));
        SetRowValue(FWs->RoomTablePage().Query_RoomTable, 12, "UserCode", QStringLiteral("1201"));
        // Editing the view and the table marks the document, and Save must write those edits.
        QVERIFY(FWs->DataChanged());

        FPrompts->AnswerSaveFile(path);
        // One scripted dialog answer is enough. The later Save reuses the stored name, and an
        // unscripted dialog would be reported in cleanup.
        QVERIFY(FWs->RunAction([this] { FWs->Save(); }));
        QVERIFY(!FWs->DataChanged());
        QCOMPARE(FView.Title, QStringLiteral("VZR40-Config - ") + QDir::toNativeSeparators(path));
        QCOMPARE(FWs->Device().DeviceFile(), path);

        TDevice_VZR40 saved;
        saved.LoadFromFile(path);
        QCOMPARE(saved.MonTime(), 77);
        QCOMPARE(saved.ProjectName(), QStringLiteral("Tower"));
        // Only row 12 was filled, so the saved file holds one name entry at address 12 and one
        // call entry with code "1201".
        QCOMPARE(int(saved.NameList().size()), 1);
        QCOMPARE(saved.NameList().front()->RoomAddr(), 12);
        QCOMPARE(int(saved.CallTableList().size()), 1);
        QCOMPARE(saved.CallTableList().front()->UserCode(), QByteArray("1201"));

        p.MonTime = 88;
        FView.SetParams(p);
        QVERIFY(FWs->DataChanged());
        QVERIFY(FWs->RunAction([this] { FWs->Save(); }));
        QVERIFY(!FWs->DataChanged());
        TDevice_VZR40 again;
        again.LoadFromFile(path);
        QCOMPARE(again.MonTime(), 88);
    }

    // A write that fails keeps the old file, the document's name and its mark.
    void saveFails()
    {
        const QString path = FDir.filePath(QStringLiteral("kept.ddx"));
        QFile::remove(path);
        // The first save names the document kept.ddx and produces the bytes that must survive the
        // failure.
        QVERIFY(FWs->RunAction([&] { FWs->SaveDeviceFile(path); }));
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        FWs->MarkChanged();

        // The parent folder does not exist, so the write fails before anything appears at that
        // path.
        const QString bad = FDir.filePath(QStringLiteral("no-such-folder/x.ddx"));
        QVERIFY(!FWs->RunAction([&] { FWs->SaveDeviceFile(bad); }));
        QCOMPARE(FPrompts->Errors().size(), 1);
        QVERIFY(FWs->DataChanged());
        QCOMPARE(FWs->Device().DeviceFile(), path);
        QCOMPARE(FView.Title, QStringLiteral("VZR40-Config - ") + QDir::toNativeSeparators(path));
        QVERIFY(!QFile::exists(bad));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Restore To Default changes the controls, not the record.
    void restoreDefaults()
    {
        TParamValues p;
        p.MonTime = 200;
        p.RingNum = 4;
        FView.SetParams(p);
        // The record is set to 200 as well, so the test can show that the reset leaves it there.
        FWs->Device().SetMonTime(200);
        FWs->ParamPage().Btn_ResetParamsClick();
        QCOMPARE(FView.Params, TParamValues {});
        QCOMPARE(FWs->Device().MonTime(), 200);

        TAdvParamValues a;
        a.ToneSelect = 11;
        a.CardMemory = 1;
        a.UnlockCode1 = QStringLiteral("4321");
        // UnlockCode1, RoomTableMode and TotalCallCount keep their values through the reset.
        // ToneSelect and CardMemory go back to defaults, which is why the expected values are a
        // default object with only those three set.
        a.RoomTableMode = 1;
        a.TotalCallCount = 17;
        FView.SetAdv(a);
        FWs->AdvParamPage().Btn_ResetAdvParamsClick();
        TAdvParamValues defaults;
        defaults.UnlockCode1 = QStringLiteral("4321");
        defaults.RoomTableMode = 1;
        defaults.TotalCallCount = 17;
        QCOMPARE(FView.Adv, defaults);
        QCOMPARE(FView.Adv.RoomTableMode, 1);
        // Neither reset sends anything to the device.
        QVERIFY(FLink.Executed.isEmpty());
    }

    void clearTags()
    {
        FWs->Device().SetProjectName(QStringLiteral("P"));
        FWs->Device().SetDeviceName(QStringLiteral("B"));
        FWs->InfoPage().ShowTags();
        // Clearing the tags empties both the record and the view, and marks the document changed
        // without sending anything.
        FWs->InfoPage().Btn_ClearTagsClick();
        QVERIFY(FWs->Device().ProjectName().isEmpty());
        QVERIFY(FWs->Device().DeviceName().isEmpty());
        QVERIFY(FView.Tags.ProjectName.isEmpty());
        QVERIFY(FView.Tags.DeviceName.isEmpty());
        QVERIFY(FWs->DataChanged());
        QVERIFY(FLink.Executed.isEmpty());
    }

    // Without a device the three downloads stop without a word (the pages
    // are collected first); the room table has no such check and fails on
    // its first command.
    void downloadsWithoutDevice()
    {
        // Each of the three downloads collects its page into the record before it finds no device.
        // So MonTime 66 and unlock code "9999" reach the record even though nothing is sent.
        TParamValues p;
        p.MonTime = 66;
        FView.SetParams(p);
        QVERIFY(FWs->RunAction([this] { FWs->ParamPage().Btn_ParameterDownloadClick(); }));
        QCOMPARE(FWs->Device().MonTime(), 66);
        FView.Adv.UnlockCode1 = QStringLiteral("9999");
        QVERIFY(FWs->RunAction([this] { FWs->AdvParamPage().Btn_AdvParameterDownloadClick(); }));
        QCOMPARE(FWs->Device().Unlockcode1(), QByteArray("9999"));
        QVERIFY(FWs->RunAction([this] { FWs->InfoPage().Btn_DownloadTagsClick(); }));
        // The upload also ends quietly when no device is linked.
        QVERIFY(FWs->RunAction([this] { FWs->Btn_UploadClick(); }));
        QVERIFY(FLink.Executed.isEmpty());
        QVERIFY(FPrompts->Messages().isEmpty());

        // The room table download tries one command, which the dead link fails. The action then
        // reports failure, shows one error message and hides the progress display again.
        QVERIFY(!FWs->RunAction([this] { FWs->RoomTablePage().Btn_DownloadRoomTableClick(); }));
        QCOMPARE(FLink.Executed, (QList<quint8> {0x35}));
        QCOMPARE(FPrompts->Messages(), QStringList {QStringLiteral("error: Download failed,Please try again!")});
        QVERIFY(!FPrompts->ProgressVisible());
    }

    void clearAndApplyLanguage()
    {
        // Clearing shows the unknown texts, and the serial reads "Unknown".
        FWs->InfoPage().ClearDevInfo();
        QCOMPARE(FView.Info, TInfoPage::UnknownDeviceInfoTexts());
        QCOMPARE(FView.Info.Serial, QStringLiteral("Unknown"));
        FWs->Device().SetModel(QStringLiteral("VZR40"));
        FWs->Device().SetSerial(QStringLiteral("0123456789"));
        FWs->Device().SetHaveAccess(false);
        // With a model set, ApplyLanguage redraws the info page from the record. Without access
        // control it shows "Not Support" and a card count of "0", and a voltage that was never
        // read stays "Unknown".
        FWs->ApplyLanguage();
        QCOMPARE(FView.Info.Serial, QStringLiteral("0123456789"));
        QCOMPARE(FView.Info.AccessControl, QStringLiteral("Not Support"));
        QCOMPARE(FView.Info.AccessCardNumber, QStringLiteral("0"));
        QCOMPARE(FView.Info.WorkVoltage, QStringLiteral("Unknown"));
        // An empty model makes ApplyLanguage fall back to the unknown texts.
        FWs->Device().SetModel(QString());
        FWs->ApplyLanguage();
        QCOMPARE(FView.Info, TInfoPage::UnknownDeviceInfoTexts());
    }

    void pages()
    {
        // No trace running: leaving any page is allowed and sends nothing.
        QVERIFY(FWs->WorkPageChanging(TWorkPage::Trace));
        QVERIFY(FWs->WorkPageChanging(TWorkPage::Param));
        QVERIFY(FLink.Executed.isEmpty());
    }
};

// The tests need no GUI, and the moc include is required because the Q_OBJECT test class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestWorkspaceDocument)
#include "tst_workspace_document.moc"
