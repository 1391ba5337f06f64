// The File Operation sub-page: the card table's rules, the list's file, the
// appends, quick input, the reader scan and Download To Device.
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "support/sim_workspace.h"
#include "workspace/workspace.h"
#include "support/test_util.h"
#include "workspace/card_file_page.h"
#include "workspace/card_ops.h"

namespace {

// Cards numbered From, From + 1, ... with user code "05".
TCardList Numbered(int Count, int From = 1)
{
    // Builds Count cards numbered From upward, each padded to eight digits with leading zeros; for
    // example Numbered(5, 996) gives 00000996 to 00001000, all with user code "05" and an empty
    // third field.
    TCardList out;
    for (int i = 0; i < Count; ++i)
        out.push_back({QStringLiteral("%1").arg(From + i, 8, 10, QLatin1Char('0')), QStringLiteral("05"), QString()});
    return out;
}

} // namespace

// Each test slot gets a new page from init(), while the simulated workspace W, the temporary
// directory and the card operations object live for the whole run, so files and station state from
// one test are reset by init() and not by destruction.
class TestCardFilePage : public QObject {
    Q_OBJECT

    TSimWorkspace W;
    // Every file a test writes or reads is placed here, so the tests share no paths outside this
    // directory.
    QTemporaryDir FDir;
    // FPage is built from this object and is declared after it, so the page is destroyed first
    // when the fixture goes away.
    std::unique_ptr<TCardOperations> FCards;
    std::unique_ptr<TCardFilePage> FPage;

    QString FilePath(const QString &Name) const { return FDir.filePath(Name); }

    // Returns the value of SaveCardFile for the path; the tests pass that value straight on as the
    // path of the written file.
    QString WriteCardFile(const QString &Name, const TCardList &Cards) { return SaveCardFile(FilePath(Name), Cards); }

    // Gives the tests the page's own dataset, so they can insert, edit, post and cancel as the
    // grid does.
    TMySimpleADODataset &Table() { return FPage->Query_Access; }

    // Renders the table as "CardNo/UserCode" strings in row order, such as "00000011/07"; a row
    // typed without a user code shows as "00000033/00".
    QStringList Rows()
    {
        QStringList out;
        // Column indexes are looked up once by field name and then used for every row's view
        // value.
        const int cardNo = Table().FieldByName(QStringLiteral("CardNo")).Index();
        const int userCode = Table().FieldByName(QStringLiteral("UserCode")).Index();
        for (int row = 0; row < Table().RecordCount(); ++row)
            out << Table().ViewValue(row, cardNo).toString() + QLatin1Char('/') + Table().ViewValue(row, userCode).toString();
        return out;
    }

    // The grid's way of adding a row: insert, type, store.
    bool TypeRow(const QString &CardNo, const QString &UserCode = QString())
    {
        // Any step may throw ESilentAbort, from the add button (at the row limit) or from Post (a
        // rule refused); the row is then left as it is, not cancelled, and false is returned.
        try {
            FPage->Btn_AccessFileAddClick();
            Table().FieldByName(QStringLiteral("CardNo")).SetAsString(CardNo);
            // An empty argument leaves the field at its default, which the rows then show as "00".
            if (!UserCode.isEmpty())
                Table().FieldByName(QStringLiteral("UserCode")).SetAsString(UserCode);
            Table().Post();
        } catch (const ESilentAbort &) {
            return false;
        }
        return true;
    }

    // A fresh page, as the workspace creates and starts it.
    void NewPage()
    {
        // Reassigning the pointer destroys the previous page after the new one is built; the view
        // is attached before NewAccessList because the tests read the label and card count from
        // W.View straight after.
        FPage = std::make_unique<TCardFilePage>(W.Context, *FCards);
        FPage->SetView(W.View);
        FPage->NewAccessList();
    }

private slots:
    // Runs once before all tests: the workspace must start and the directory must exist, or every
    // later test would work on nothing.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(W.Start());
        FCards = std::make_unique<TCardOperations>(W.Context);
        // The backup before a clear has its tests with the Device Operation
        // sub-page; here the download's own commands are checked.
        FCards->SetBackupBeforeClear(false);
    }

    // Runs before each test: the station is reset with sixteen cards and both master card settings
    // are emptied, so no number counts as a master card until a test sets one.
    void init()
    {
        QVERIFY(W.Reset(StationWith(16)));
        W.Device.SetMCard_Add(QString());
        W.Device.SetMCard_Del(QString());
        NewPage();
    }

    // The list as CSV and back: a round trip keeps the cards; an import
    // checks every line first and appends all of them, marking the list
    // changed, or none.
    void csvRoundTrip()
    {
        // Both rows get user code 07 so the export shows a non-default code.
        for (const QString &card : {QStringLiteral("00000011"), QStringLiteral("00000022")})
            QVERIFY(TypeRow(card, QStringLiteral("07")));
        const QString csv = FilePath(QStringLiteral("cards.csv"));
        FPage->ExportCsvTo(csv);
        // The export starts with the UTF-8 byte order mark, uses a comma between fields and ends
        // every line, header included, with CRLF.
        QCOMPARE(ReadBytes(csv), QByteArray("\xEF\xBB\xBF" "Card No.,User Code\r\n00000011,07\r\n00000022,07\r\n"));
        // The import goes into a fresh list that already holds one row, to show that imported rows
        // come after the existing ones, in file order.
        NewPage();
        QVERIFY(TypeRow(QStringLiteral("00000033")));
        // The action completes here; in csvImportRefused the same call reports false when the page
        // refuses the file.
        QVERIFY(RunWorkspaceAction(W.Prompts, [&] { FPage->ImportCsvFrom(csv); }));
        QCOMPARE(Rows(), (QStringList {"00000033/00", "00000011/07", "00000022/07"}));
        QVERIFY(FPage->AccessFileChange());
        QCOMPARE(W.View.CardCount, 3);
        // The count in the message is the number of rows the import added, two, not the size of
        // the list, three.
        QCOMPARE(W.Prompts.Infos(), QStringList {QStringLiteral("Import completed, 2 cards added")});
    }

    void csvImportRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray head("Card No.;User Code\n00000001;01\n");
        QTest::newRow("letters") << head + "0000000A;01\n" << QStringLiteral("Line 3: Card No. \"0000000A\": ") + Txt::APP_CardNoMustBeNumber;
        QTest::newRow("seven digits") << head + "1234567;01\n" << QStringLiteral("Line 3: Card No. \"1234567\": ") + Txt::APP_CardNoLengthError;
        QTest::newRow("out of range") << head + "16777215;01\n" << QStringLiteral("Line 3: Card No. \"16777215\": ") + Txt::APP_CardNoRangeError;
        // For the user code cases only the start of the message is compared, since the check uses
        // startsWith.
        QTest::newRow("user code 33") << head + "00000002;33\n" << QStringLiteral("Line 3: User Code \"33\"");
        QTest::newRow("user code 5") << head + "00000002;5\n" << QStringLiteral("Line 3: User Code \"5\"");
        QTest::newRow("twice in the file") << head + "00000001;02\n" << QStringLiteral("Line 3: Card No. \"00000001\": ") + Txt::APP_AlreadyExistsCardNo;
        // 00000099 is typed into the list by the test body before the import.
        QTest::newRow("already in the list") << head + "00000099;02\n" << QStringLiteral("Line 3: Card No. \"00000099\": ") + Txt::APP_AlreadyExistsCardNo;
        // The test body sets 00004242 as the device's MCard_Add value.
        QTest::newRow("a master card") << head + "00004242;02\n" << QStringLiteral("Line 3: Card No. \"00004242\": ") + Txt::APP_UserManageCardSameError;
        QByteArray many("Card No.,User Code\r\n");
        for (int i = 1; i <= 1000; ++i)
            many += QByteArray::number(10000000 + i) + ",01\r\n";
        QTest::newRow("past 1000 rows") << many << QStringLiteral("Line 1001: ") + Txt::APP_MaxCardError;
    }
    void csvImportRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // Makes 00004242 a master card for the "a master card" row.
        W.Device.SetMCard_Add(QStringLiteral("00004242"));
        QVERIFY(TypeRow(QStringLiteral("00000099")));
        // The changed flag is taken before the import, so the test can show a refused import
        // leaves it as it was.
        const bool changed = FPage->AccessFileChange();
        const QString csv = FilePath(QStringLiteral("bad.csv"));
        QVERIFY(WriteBytes(csv, content));
        // One bad line refuses the whole file: exactly one error, the list still holds only the
        // typed row and the flag is unchanged.
        QVERIFY(!RunWorkspaceAction(W.Prompts, [&] { FPage->ImportCsvFrom(csv); }));
        QCOMPARE(W.Prompts.Errors().size(), 1);
        QVERIFY2(W.Prompts.Errors().first().startsWith(message), qPrintable(W.Prompts.Errors().first()));
        QCOMPARE(Rows(), QStringList {"00000099/00"});
        QCOMPARE(FPage->AccessFileChange(), changed);
    }

    // The search matches part of a card number after trimming and returns the first matching row:
    // "000" is found in row 0, "  99 " finds 00099999 in row 2, and an empty or absent text gives
    // -1.
    void findCardRow()
    {
        for (const QString &card : {QStringLiteral("00012345"), QStringLiteral("00054321"), QStringLiteral("00099999")})
            QVERIFY(TypeRow(card));
        QCOMPARE(FPage->FindCardRow(QStringLiteral("543")), 1);
        QCOMPARE(FPage->FindCardRow(QStringLiteral("  99 ")), 2);
        QCOMPARE(FPage->FindCardRow(QStringLiteral("000")), 0);
        QCOMPARE(FPage->FindCardRow(QStringLiteral("777")), -1);
        QCOMPARE(FPage->FindCardRow(QString()), -1);
    }

    // A page straight from NewPage is unnamed, empty and unchanged, and the dataset carries the
    // translated column label.
    void created()
    {
        QCOMPARE(W.View.AccessFileLabel, Txt::APP_UnNamed);
        QCOMPARE(W.View.CardCount, 0);
        QVERIFY(!FPage->AccessFileChange());
        QVERIFY(FPage->CurrAccessFile().isEmpty());
        QCOMPARE(Table().FieldByName(QStringLiteral("CardNo")).DisplayLabel(), Txt::Field_Query_AccessCardNo);
    }

    // What the grid's editing meets: the duplicate check only for a new or
    // renumbered row, the card number rules, the last eight characters.
    void gridRules_data()
    {
        // "new" inserts a row; "row 0" edits the first stored row and sets its user code to 09.
        QTest::addColumn<QString>("edit");      // "new" or "row 0"
        QTest::addColumn<QString>("cardNo");
        // "read" makes 00000000 a master card through the device's MCard_Del value before the
        // edit.
        QTest::addColumn<QString>("masters");   // "none" or "read"
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("rows");
        // The two rows typed by the test body; a refused or cancelled edit leaves exactly these.
        const QStringList two {"00000001/05", "00000002/05"};
        QTest::newRow("new row") << "new" << "00000003" << "none" << "" << (two + QStringList {"00000003/00"});
        // Only the last eight characters are kept: 100000003 becomes 00000003.
        QTest::newRow("nine digits: the last eight") << "new" << "100000003" << "none" << "" << (two + QStringList {"00000003/00"});
        QTest::newRow("new duplicate") << "new" << "00000002" << "none" << Txt::APP_AlreadyExistsCardNo << two;
        // Keeping a row's own number is not a duplicate; only the user code change to 09 is
        // stored.
        QTest::newRow("same number kept") << "row 0" << "00000001" << "none" << "" << QStringList {"00000001/09", "00000002/05"};
        QTest::newRow("renumbered to another row's") << "row 0" << "00000002" << "none" << Txt::APP_AlreadyExistsCardNo << two;
        QTest::newRow("renumbered") << "row 0" << "00000007" << "none" << "" << QStringList {"00000007/09", "00000002/05"};
        // 00000000 is refused as a master card only once the device reports it as one; the next
        // row shows it is accepted otherwise.
        QTest::newRow("a master card after a read") << "new" << "00000000" << "read" << Txt::APP_UserManageCardSameError << two;
        QTest::newRow("a master card before a read") << "new" << "00000000" << "none" << "" << (two + QStringList {"00000000/00"});
        QTest::newRow("too short") << "new" << "123" << "none" << Txt::APP_CardNoLengthError << two;
        QTest::newRow("not digits") << "new" << "0000000A" << "none" << Txt::APP_CardNoMustBeNumber << two;
        QTest::newRow("out of range") << "new" << "16777215" << "none" << Txt::APP_CardNoRangeError << two;
    }
    void gridRules()
    {
        QFETCH(QString, edit);
        QFETCH(QString, cardNo);
        QFETCH(QString, masters);
        QFETCH(QString, error);
        QFETCH(QStringList, rows);
        QVERIFY(TypeRow(QStringLiteral("00000001"), QStringLiteral("05")));
        QVERIFY(TypeRow(QStringLiteral("00000002"), QStringLiteral("05")));
        if (masters == QLatin1String("read"))
            W.Device.SetMCard_Del(QStringLiteral("00000000"));
        // Only the errors raised by the edit below are compared.
        W.Prompts.Clear();

        bool stored = true;
        try {
            if (edit == QLatin1String("new")) {
                Table().Insert();
            } else {
                Table().MoveTo(0);
                Table().Edit();
                // The page records the number the row had when the edit began.
                QCOMPARE(FPage->SaveCardNo(), QStringLiteral("00000001"));
                Table().FieldByName(QStringLiteral("UserCode")).SetAsString(QStringLiteral("09"));
            }
            Table().FieldByName(QStringLiteral("CardNo")).SetAsString(cardNo);
            Table().Post();
        } catch (const ESilentAbort &) {
            stored = false;
        }
        // A row is stored exactly when no error is expected, and each refusal shows one error.
        QCOMPARE(stored, error.isEmpty());
        QCOMPARE(W.Prompts.Errors(), error.isEmpty() ? QStringList() : QStringList {error});
        // A refused row stays in editing until it is corrected or dropped.
        QCOMPARE(Table().State(), stored ? dsBrowse : (edit == QLatin1String("new") ? dsInsert : dsEdit));
        // The two setup rows leave the focus count at two or below; only a duplicate refusal
        // pushes it higher.
        QCOMPARE(W.View.FocusCardNoCellCount > 2, error == Txt::APP_AlreadyExistsCardNo);
        // Drops a refused edit; after a stored post there is nothing left to cancel.
        Table().Cancel();
        QCOMPARE(Rows(), rows);
        // The view's card count follows the number of stored rows.
        QCOMPARE(W.View.CardCount, rows.size());
    }

    void deleteAndClear()
    {
        QVERIFY(TypeRow(QStringLiteral("00000001")));
        QVERIFY(TypeRow(QStringLiteral("00000002")));
        QVERIFY(TypeRow(QStringLiteral("00000003")));

        // A row being added goes without a question.
        FPage->Btn_AccessFileAddClick();
        // No yes/no answer is queued, so this delete must cancel the new row without asking.
        FPage->Btn_AccessFileDeleteClick();
        QCOMPARE(Table().RecordCount(), 3);

        // Answering No leaves all three rows; answering Yes on row 1 removes 00000002.
        W.Prompts.AnswerYesNo(false);
        FPage->Btn_AccessFileDeleteClick();
        QCOMPARE(Table().RecordCount(), 3);
        W.Prompts.AnswerYesNo(true);
        Table().MoveTo(1);
        FPage->Btn_AccessFileDeleteClick();
        QCOMPARE(Rows(), (QStringList {"00000001/00", "00000003/00"}));

        // Clear All drops a half-typed row that its rules would refuse.
        FPage->Btn_AccessFileAddClick();
        // A one-digit number would break the length rule if it were posted.
        Table().FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("1"));
        W.Prompts.AnswerYesNo(true);
        // Clear All empties the list, marks it changed, and asks nothing beyond the one queued
        // question.
        FPage->Btn_ClearFileCardClick();
        QCOMPARE(Table().RecordCount(), 0);
        QCOMPARE(W.View.CardCount, 0);
        QVERIFY(FPage->AccessFileChange());
        QVERIFY(W.Prompts.Unexpected().isEmpty());
    }

    void rowLimit()
    {
        // A file of exactly 1000 cards opens in full; the limit is on adding a 1001st.
        const QString path = WriteCardFile(QStringLiteral("thousand.acd"), Numbered(1000));
        FPage->OpenAccessFile(path);
        QCOMPARE(Table().RecordCount(), 1000);
        // The add button refuses at the limit, reports the error once and leaves the dataset
        // browsing, with no half-made row.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FPage->Btn_AccessFileAddClick());
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_MaxCardError});
        QCOMPARE(Table().State(), dsBrowse);

        W.Prompts.Clear();
        // Quick input meets the same limit and also leaves the table unchanged.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FPage->Edit_QuickCardNoKeyDown(QStringLiteral("00123456")));
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_MaxCardError});
        QCOMPARE(Table().RecordCount(), 1000);
        QCOMPARE(Table().State(), dsBrowse);
    }

    // The list, its name and its changed flag through New, Open, Save and
    // Save As.
    void fileCommands()
    {
        const QString first = FilePath(QStringLiteral("first.acd"));
        QVERIFY(TypeRow(QStringLiteral("00000001"), QStringLiteral("03")));
        QVERIFY(FPage->AccessFileChange());

        // Save on an unnamed list asks for a name; the master cards go empty.
        W.Prompts.AnswerSaveFile(first);
        // Save on an unnamed list takes its name from the save dialog, binds the list to it, shows
        // it in the label and clears the changed flag.
        QVERIFY(FPage->Btn_SaveAccessFileClick());
        QCOMPARE(FPage->CurrAccessFile(), first);
        QCOMPARE(W.View.AccessFileLabel, first);
        QVERIFY(!FPage->AccessFileChange());
        // Both strings are filled with "x" so the test can show LoadCardList overwrites them with
        // the empty master card values.
        QString add = QStringLiteral("x");
        QString del = QStringLiteral("x");
        QCOMPARE(TDevice_VZR40::LoadCardList(first, add, del).size(), size_t(1));
        QVERIFY(add.isEmpty() && del.isEmpty());

        // Save As binds the list to the new name.
        const QString second = FilePath(QStringLiteral("second.acd"));
        QVERIFY(TypeRow(QStringLiteral("00000002")));
        W.Prompts.AnswerSaveFile(second);
        // Save As writes the second file and moves the list's name to it.
        FPage->Btn_SaveAsAccessFileClick();
        QCOMPARE(FPage->CurrAccessFile(), second);
        QVERIFY(!FPage->AccessFileChange());

        // Save As cancelled: nothing changes.
        QVERIFY(TypeRow(QStringLiteral("00000003")));
        // No name from the dialog: the name stays on the second file and the list stays changed.
        W.Prompts.AnswerSaveFile(std::nullopt);
        FPage->Btn_SaveAsAccessFileClick();
        QCOMPARE(FPage->CurrAccessFile(), second);
        QVERIFY(FPage->AccessFileChange());

        // Open asks about the changed list, then reads the file.
        W.Prompts.AnswerYesNoCancel(TConfirmResult::No);
        W.Prompts.AnswerOpenFile(first);
        FPage->Btn_OpenAccessFileClick();
        QCOMPARE(Rows(), QStringList {"00000001/03"});
        QCOMPARE(FPage->CurrAccessFile(), first);
        QCOMPARE(W.View.AccessFileLabel, first);
        QVERIFY(!FPage->AccessFileChange());
        QCOMPARE(W.View.CardCount, 1);

        // New on an unchanged list asks nothing.
        FPage->Btn_NewAccessFileClick();
        QCOMPARE(Table().RecordCount(), 0);
        QVERIFY(FPage->CurrAccessFile().isEmpty());
        QCOMPARE(W.View.AccessFileLabel, Txt::APP_UnNamed);
        QVERIFY(W.Prompts.Unexpected().isEmpty());
    }

    // The save question before New: Cancel, and Yes with the save dialog
    // cancelled, keep the list; Yes with a name saves it; No drops it.
    void querySave_data()
    {
        // answer is the reply to the save question; named tells whether the list is bound to a
        // file; dialogChosen whether the save dialog returns a name.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("dialogChosen");
        QTest::addColumn<bool>("listKept");
        QTest::newRow("Cancel") << int(TConfirmResult::Cancel) << true << false << true;
        QTest::newRow("No") << int(TConfirmResult::No) << true << false << false;
        QTest::newRow("Yes, named") << int(TConfirmResult::Yes) << true << false << false;
        QTest::newRow("Yes, unnamed, dialog cancelled") << int(TConfirmResult::Yes) << false << false << true;
        QTest::newRow("Yes, unnamed, name chosen") << int(TConfirmResult::Yes) << false << true << false;
    }
    void querySave()
    {
        QFETCH(int, answer);
        QFETCH(bool, named);
        QFETCH(bool, dialogChosen);
        QFETCH(bool, listKept);
        // Builds a file name from the data tag, for example "Yes, named" gives
        // query-Yes_named.acd, so each data row has its own file.
        const QString path = FilePath(QStringLiteral("query-%1.acd").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
        if (named) {
            // The named list is opened from a two-card file at that path, then a typed row marks
            // it changed.
            FPage->OpenAccessFile(WriteCardFile(QFileInfo(path).fileName(), Numbered(2)));
            QVERIFY(TypeRow(QStringLiteral("00000077")));
        } else {
            QVERIFY(TypeRow(QStringLiteral("00000077")));
            // For an unnamed list the save dialog either returns the path or is cancelled.
            W.Prompts.AnswerSaveFile(dialogChosen ? std::optional<QString>(path) : std::nullopt);
        }
        W.Prompts.AnswerYesNoCancel(TConfirmResult(answer));
        const QStringList before = Rows();

        // When the list is kept, New ends with ESilentAbort instead of returning.
        bool ended = false;
        try {
            FPage->Btn_NewAccessFileClick();
        } catch (const ESilentAbort &) {
            ended = true;
        }
        QCOMPARE(ended, listKept);
        // Whatever the answer, the first prompt is the save question.
        QCOMPARE(W.Prompts.Events().front().Text, Txt::APP_QuerySaveAccessFile);
        if (listKept) {
            QCOMPARE(Rows(), before);
            QVERIFY(FPage->AccessFileChange());
            QCOMPARE(FPage->CurrAccessFile(), named ? path : QString());
        } else {
            QCOMPARE(Table().RecordCount(), 0);
            QVERIFY(!FPage->AccessFileChange());
        }
        // A save that took place wrote every row of the list: three for the named case, one for
        // the unnamed.
        if (TConfirmResult(answer) == TConfirmResult::Yes && (named || dialogChosen)) {
            QString add;
            QString del;
            QCOMPARE(int(TDevice_VZR40::LoadCardList(path, add, del).size()), before.size());
        }
    }

    // Files that cannot be opened leave the list, its name and its flag;
    // one of more than 1000 cards loads 1000 and stays unnamed.
    void openFailures_data()
    {
        // kind picks the file written below; an empty error means only the number of messages is
        // checked, not their text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("not XML") << "garbage" << "";
        QTest::newRow("no AccessControl") << "invalid" << Txt::APP_InvalidFile;
        QTest::newRow("a card without UserCode") << "attribute" << "";
        QTest::newRow("1001 cards") << "many" << Txt::APP_MaxCardError;
    }
    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        // The page starts bound to named.acd with one unsaved row, so a failed open must keep
        // both.
        const QString named = WriteCardFile(QStringLiteral("named.acd"), Numbered(3));
        FPage->OpenAccessFile(named);
        QVERIFY(TypeRow(QStringLiteral("00000099")));
        const QStringList before = Rows();

        const QString path = FilePath(kind + QStringLiteral(".acd"));
        // The "many" file holds 1001 cards, one past the limit.
        if (kind == QLatin1String("many")) {
            WriteCardFile(QFileInfo(path).fileName(), Numbered(1001));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Unterminated XML, a root without AccessControl, and a card lacking the UserCode
            // attribute.
            if (kind == QLatin1String("garbage"))
                f.write("<Root><AccessControl");
            else if (kind == QLatin1String("invalid"))
                f.write("<Root/>");
            else
                f.write("<Root><AccessControl MCard_Add=\"\" MCard_Del=\"\"><Access CardNo=\"00000001\" CardOwner=\"\"/></AccessControl></Root>");
        }
        W.Prompts.Clear();
        // Each kind is refused, and the action reports that it did not complete.
        QVERIFY(!RunWorkspaceAction(W.Prompts, [&] { FPage->OpenAccessFile(path); }));
        // Every refusal says why, in one message.
        QCOMPARE(W.Prompts.Errors().size(), 1);
        if (!error.isEmpty())
            QCOMPARE(W.Prompts.Errors().first(), error);
        // The page is no longer loading after the refusal.
        QVERIFY(!FPage->LoadingAccess());
        QVERIFY(FPage->AccessFileChange());
        QCOMPARE(Table().State(), dsBrowse);
        // An oversized file is the exception: its first 1000 cards replace the list, the label
        // shows the path, but the list stays unnamed and changed.
        if (kind == QLatin1String("many")) {
            QCOMPARE(Table().RecordCount(), 1000);
            QCOMPARE(W.View.CardCount, 1000);
            QCOMPARE(W.View.AccessFileLabel, path);
            QVERIFY(FPage->CurrAccessFile().isEmpty());
        } else {
            QCOMPARE(Rows(), before);
            QCOMPARE(FPage->CurrAccessFile(), named);
        }
    }

    // A save that cannot be written keeps the rows, the flag and the old
    // file: here the file size limit stops the new file half way.
    void saveFailure()
    {
        // The list grows from 2 to 903 rows with the append and the typed row, so its new file is
        // larger than the old one.
        const QString path = WriteCardFile(QStringLiteral("limited.acd"), Numbered(2));
        FPage->OpenAccessFile(path);
        FPage->AppendFromFile(WriteCardFile(QStringLiteral("big.acd"), Numbered(900, 100)));
        QVERIFY(TypeRow(QStringLiteral("00005000")));
        const QByteArray old = ReadBytes(path);
        const QStringList rows = Rows();

        // With SIGXFSZ ignored, passing the size limit makes the write fail instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limit = saved;
        // Only the soft limit is lowered, to 16 KiB, which the process may raise back below.
        limit.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString why;
        try {
            FPage->Btn_SaveAccessFileClick();
        } catch (const EFileError &e) {
            why = e.Message();
        }
        // The limit is restored before any check that could end the test early, so later tests
        // write freely.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        // The error names the file that could not be saved.
        QVERIFY2(why.contains(QStringLiteral("limited.acd")), qPrintable(why));
        QVERIFY(FPage->AccessFileChange());
        QCOMPARE(Rows(), rows);
        // The old file keeps its exact bytes and the list keeps its name.
        QCOMPARE(ReadBytes(path), old);
        QCOMPARE(FPage->CurrAccessFile(), path);
    }

    // Appends skip numbers already listed and stop at 1000 rows. The cards
    // they bring stay in their file, so they alone mark nothing changed; an
    // edit made before stays marked.
    void appendFromFile()
    {
        // The append file holds 00000001 to 00000005; the opened list already holds 00000003 with
        // code 01.
        const QString path = WriteCardFile(QStringLiteral("append.acd"), Numbered(5));
        const QString own = WriteCardFile(QStringLiteral("own.acd"), {{QStringLiteral("00000003"), QStringLiteral("01"), QString()}});
        FPage->OpenAccessFile(own);
        QVERIFY(!FPage->AccessFileChange());

        W.Prompts.AnswerOpenFile(path);
        FPage->Btn_ImportfromFileClick();
        // 00000003 is skipped, so 4 cards are added and the listed row keeps its place and code.
        QCOMPARE(W.Prompts.Infos(), QStringList {QStringLiteral("Import completed, 4 cards added")});
        QCOMPARE(Table().RecordCount(), 5);
        QCOMPARE(Rows().first(), QStringLiteral("00000003/01"));
        QCOMPARE(FPage->CurrAccessFile(), own);
        // Rows appended from a file alone leave the list unchanged and its name in place.
        QVERIFY(!FPage->AccessFileChange());

        QVERIFY(TypeRow(QStringLiteral("00000099"), QStringLiteral("02")));
        QVERIFY(FPage->AccessFileChange());
        W.Prompts.Clear();
        // Numbered(8) against the listed 00000001 to 00000005 and 00000099 adds only 6, 7 and 8,
        // giving 9 rows; the typed edit keeps the list marked.
        FPage->AppendFromFile(WriteCardFile(QStringLiteral("more.acd"), Numbered(8)));
        QCOMPARE(W.Prompts.Infos(), QStringList {QStringLiteral("Import completed, 3 cards added")});
        QCOMPARE(W.View.CardCount, 9);
        QVERIFY(FPage->AccessFileChange());
        QVERIFY(!FPage->LoadingAccess());
    }

    void appendUpTo1000()
    {
        FPage->OpenAccessFile(WriteCardFile(QStringLiteral("998.acd"), Numbered(998)));
        QVERIFY(!FPage->AccessFileChange());
        // The file holds 996 to 1000, of which 996 to 998 are listed, so 999 and 1000 bring the
        // list to exactly 1000 with no error.
        FPage->AppendFromFile(WriteCardFile(QStringLiteral("more.acd"), Numbered(5, 996)));
        // 996 to 998 are listed already; 999 and 1000 fit.
        QCOMPARE(W.Prompts.Infos(), QStringList {QStringLiteral("Import completed, 2 cards added")});
        QCOMPARE(Table().RecordCount(), 1000);
        QVERIFY(W.Prompts.Errors().isEmpty());
        QVERIFY(!FPage->AccessFileChange());
    }

    // Rows appended are tested against nothing: a file's unsendable number
    // is refused when the list goes to the door station, before the clear.
    void appendFromDeviceAndDownload()
    {
        // The station holds 16 cards after init; one matches this typed row and is skipped, so 15
        // are added and the list holds 16.
        QVERIFY(TypeRow(QStringLiteral("01007919"), QStringLiteral("01")));
        FPage->Btn_ImportfromdeviceClick();
        QCOMPARE(W.Codes(), CodeList({0xC0, 0xC0, 0xC1, 0xC1}));
        QCOMPARE(W.Prompts.Infos(), QStringList {QStringLiteral("Import completed, 15 cards added")});
        QCOMPARE(Table().RecordCount(), 16);

        W.Prompts.Clear();
        // Only the codes the download sends are compared, taken from this mark on.
        const int mark = W.Codes().size();
        FPage->Btn_DownloadFileClick();
        QCOMPARE(W.Codes().mid(mark), CodeList({0xC2, 0xC4, 0xC4}));
        QCOMPARE(W.Prompts.Infos(), QStringList {Txt::APP_DownloadSucc});
        // The progress dialog is hidden and the busy count back at zero after the download.
        QCOMPARE(W.Prompts.ProgressMax(), 5);
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
        QStringList onStation;
        for (const TSimCard &c : W.Sim->State().Cards)
            onStation << c.CardNo + QLatin1Char('/') + c.UserCode;
        // The station ends with exactly the list's cards and user codes, in the same order.
        QCOMPARE(onStation, Rows());

        // A number with a letter is appended from a file without any check.
        FPage->AppendFromFile(WriteCardFile(QStringLiteral("odd.acd"), {{QStringLiteral("12x"), QStringLiteral("02"), QString()}}));
        const int before = W.Codes().size();
        // The conversion fails before the first code is sent, so the station still holds its 16
        // cards.
        QVERIFY_THROWS_EXCEPTION(EConvertError, FPage->Btn_DownloadFileClick());
        QCOMPARE(W.Codes().size(), before);
        QCOMPARE(W.Sim->State().Cards.size(), 16);
    }

    // Download To Device: a row being typed is stored first; an empty list
    // sends nothing and still succeeds; no device, nothing at all.
    void download_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QList<quint8>>("codes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("onStation");
        // failAt makes the simulated link fail at that step; 0 means no failure. onStation is the
        // station's card count afterwards.
        QTest::newRow("empty list") << 0 << true << 0 << QList<quint8>() << QStringList {"info: " + Txt::APP_DownloadSucc} << 16;
        QTest::newRow("no device") << 3 << false << 0 << QList<quint8>() << QStringList {} << 16;
        QTest::newRow("16 rows") << 16 << true << 0 << CodeList({0xC2, 0xC4, 0xC4}) << QStringList {"info: " + Txt::APP_DownloadSucc} << 16;
        // When the first step fails, no code is recorded and the station keeps its 16 cards.
        QTest::newRow("clear fails") << 16 << true << 1 << QList<quint8>() << QStringList {"error: " + Txt::APP_ClearAccessDataFail} << 16;
        // With the failure at step 3, two codes are recorded and the station ends with 15 cards.
        QTest::newRow("second frame fails") << 16 << true << 3 << CodeList({0xC2, 0xC4}) << QStringList {"error: " + Txt::APP_DownloadFail} << 15;
    }
    void download()
    {
        QFETCH(int, rows);
        QFETCH(bool, linked);
        QFETCH(int, failAt);
        QFETCH(QList<quint8>, codes);
        QFETCH(QStringList, messages);
        QFETCH(int, onStation);
        // rows - 1 stored rows from 00000500 up; the last row is left half-typed below, so rows
        // counts it too.
        for (const TCardItem &c : Numbered(rows > 0 ? rows - 1 : 0, 500))
            QVERIFY(TypeRow(c.FCardNo));
        if (rows > 0) {
            // Still being typed when the button is pressed.
            FPage->Btn_AccessFileAddClick();
            Table().FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("00000777"));
        }
        W.Prompts.Clear();
        W.Link.Linked = linked;
        W.Link.FailAt = failAt;
        // Refusals end in ESilentAbort, which the checks below do not need.
        try {
            FPage->Btn_DownloadFileClick();
        } catch (const ESilentAbort &) {
        }
        // The half-typed row is stored before sending, so the table holds all rows.
        QCOMPARE(Table().RecordCount(), rows);
        QCOMPARE(W.Codes(), codes);
        QCOMPARE(W.Prompts.Messages(), messages);
        QCOMPARE(W.Sim->State().Cards.size(), onStation);
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    void quickInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("row");
        QTest::newRow("eight digits") << "00000042" << true << "" << "00000042/12";
        // Spaces are trimmed and only the last eight characters are kept: " 100000042 " adds
        // 00000042.
        QTest::newRow("nine digits: the last eight") << " 100000042 " << true << "" << "00000042/12";
        // Blank input is ignored silently, with no error and no focus change.
        QTest::newRow("empty") << "   " << false << "" << "";
        QTest::newRow("too short") << "42" << false << Txt::APP_CardNoLengthError << "";
        QTest::newRow("already listed") << "00000001" << false << Txt::APP_AlreadyExistsCardNo << "";
    }
    void quickInput()
    {
        QFETCH(QString, typed);
        QFETCH(bool, added);
        QFETCH(QString, error);
        QFETCH(QString, row);
        QVERIFY(TypeRow(QStringLiteral("00000001")));
        W.Prompts.Clear();
        // A marker value, so the test can see whether the page empties the field.
        W.View.QuickCardNo = QStringLiteral("typed");
        // Every row added by quick input takes this user code, hence "00000042/12".
        FPage->QuickUserCode = QStringLiteral("12");
        QCOMPARE(FPage->Edit_QuickCardNoKeyDown(typed), added);
        QCOMPARE(W.Prompts.Errors(), error.isEmpty() ? QStringList() : QStringList {error});
        QCOMPARE(Table().RecordCount(), added ? 2 : 1);
        if (added)
            QCOMPARE(Rows().last(), row);
        // Emptied after an add; the text stays after a refusal.
        QCOMPARE(W.View.QuickCardNo, added ? QString() : QStringLiteral("typed"));
        // The quick input field regains focus after an add or a duplicate refusal, but not after a
        // length error or blank input.
        QCOMPARE(W.View.FocusQuickCardNoCount, added || error == Txt::APP_AlreadyExistsCardNo ? 1 : 0);
    }

    // Scan From Device: armed when ticked with a device, unticked without;
    // ticks act only with the file sub-page in front and no operation
    // running; a presented card goes through the quick input.
    void scanFromDevice()
    {
        W.Link.Linked = false;
        W.View.ScanFromDevice = true;
        // Without a device the tick is undone in the view and nothing is sent.
        FPage->Chk_ScanFromDeviceClick(true);
        QVERIFY(!W.View.ScanFromDevice);
        QVERIFY(!FPage->ScanFromDevice());
        QVERIFY(W.Codes().isEmpty());

        W.Link.Linked = true;
        // With a device the tick arms scanning, starts the timer and sends one code.
        FPage->Chk_ScanFromDeviceClick(true);
        QVERIFY(FPage->ScanFromDevice());
        QVERIFY(W.View.ScanTimer);
        QCOMPARE(W.Codes(), CodeList({0xC9}));

        W.Sim->PresentCard(QStringLiteral("00000314"));
        // A presented card is not read while the page's conditions are unmet; the code count stays
        // at one.
        FPage->ScanTimerTimer();  // the Access Control page is not in front
        QCOMPARE(W.Codes().size(), 1);
        FPage->WorkPageChanged(true);
        FPage->ScanTimerTimer();  // the Device Operation sub-page is
        QCOMPARE(W.Codes().size(), 1);
        // Bringing the file sub-page forward arms scanning again.
        FPage->AccessPagerChange(TCardFilePage::FilePagerIndex);
        QCOMPARE(W.Codes(), CodeList({0xC9, 0xC9}));  // armed on showing
        W.Sim->PresentCard(QStringLiteral("00000314"));
        {
            // While this operation object is alive the timer sends nothing.
            const TDeviceOperation busy(W.Context);
            FPage->ScanTimerTimer();
            QCOMPARE(W.Codes().size(), 2);
        }
        FPage->ScanTimerTimer();
        // After the operation ends, the timer reads the card, adds it through quick input and
        // re-arms, and the timer keeps running.
        QCOMPARE(W.Codes(), CodeList({0xC9, 0xC9, 0xC8, 0xC9}));
        QCOMPARE(Rows(), QStringList {"00000314/00"});
        QVERIFY(W.View.ScanTimer);

        // The same card again: refused as listed, scanning goes on.
        W.Sim->PresentCard(QStringLiteral("00000314"));
        FPage->ScanTimerTimer();
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_AlreadyExistsCardNo});
        QCOMPARE(W.View.QuickCardNo, QStringLiteral("00000314"));
        QVERIFY(W.View.ScanTimer);
        // A tick with no newly presented card adds nothing.
        FPage->ScanTimerTimer();
        QCOMPARE(Table().RecordCount(), 1);

        // A card of hexadecimal digits is a card, refused by the number rules.
        W.Prompts.Clear();
        // The number reaches the card number rules and is refused as not all digits, staying in
        // the field.
        W.Sim->PresentCard(QStringLiteral("0012AB34"));
        FPage->ScanTimerTimer();
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_CardNoMustBeNumber});
        QCOMPARE(W.View.QuickCardNo, QStringLiteral("0012AB34"));
        QCOMPARE(Table().RecordCount(), 1);

        // Unticking stops the timer.
        FPage->Chk_ScanFromDeviceClick(false);
        QVERIFY(!W.View.ScanTimer);
    }

    void leavingForDeviceOperation()
    {
        QVERIFY(TypeRow(QStringLiteral("00000001")));
        // Staying on the file sub-page needs no question.
        QVERIFY(FPage->AccessPagerChanging(TCardFilePage::FilePagerIndex));
        W.Prompts.AnswerYesNoCancel(TConfirmResult::Cancel);
        // Cancel to the save question blocks leaving for the device sub-page; No allows it and
        // keeps the row, unsaved.
        QVERIFY(!FPage->AccessPagerChanging(TCardFilePage::DevicePagerIndex));
        W.Prompts.AnswerYesNoCancel(TConfirmResult::No);
        QVERIFY(FPage->AccessPagerChanging(TCardFilePage::DevicePagerIndex));
        QCOMPARE(Table().RecordCount(), 1);
        QVERIFY(W.Prompts.Unexpected().isEmpty());
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCardFilePage)
#include "tst_card_file_page.moc"
