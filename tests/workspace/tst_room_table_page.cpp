// The Room Table page's CSV export and import and its two sorts, without a
// device: every row keeps its address, and an import changes all or nothing.
#include <QtTest>

#include "common/ansi_text.h"
#include "common/dataset_model.h"
#include "common/scripted_prompts.h"
#include "device/device_data.h"
#include "l10n/language_file.h"
#include "l10n/language_str.h"
#include "support/fake_view.h"
#include "support/test_util.h"
#include "workspace/csv_file.h"
#include "workspace/room_table.h"
#include "workspace/table_fields.h"
#include "workspace/workspace.h"

namespace {

// Export writes these bytes at the very start of the file, ahead of the header; importVariants
// shows that an import reads files with or without them.
const QByteArray Bom("\xEF\xBB\xBF");

// The three editable cells of one room-table row. The defaulted == lets a whole table be checked
// with one QCOMPARE of a QList<TRow>.
struct TRow {
    QString RoomNo;
    QString UserCode;
    QString UserName;
    bool operator==(const TRow &) const = default;
};

} // namespace

// init() gives each test a fresh context and page over a device record that no door station
// reaches, so only the page's table logic runs. cleanup() fails any test that raised a prompt its
// script did not expect.
class TestRoomTablePage : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    TCommThreadLink FNoLink;
    // The record the page fills its table from and collects into. gridEditMarksChanged loads it
    // before ShowNameList, and sorts() reads its lists after the Collect calls.
    TDevice_VZR40 FDevice;
    TFakeView FView;
    TScriptedPrompts FPrompts;
    // Held by pointer so init() can replace it before each test. The page is built on it, so
    // cleanup() drops the page first and no page outlives the context it refers to.
    std::unique_ptr<TWorkspaceContext> FContext;
    std::unique_ptr<TRoomTablePage> FPage;

    // Row indexes given to this dataset are display positions in the current sort, not addresses.
    TMySimpleADODataset &Table() { return FPage->Query_RoomTable; }

    QString Text(int Row, const QString &Field)
    {
        // Looks the field up by name, then formats the value at the shown row with that field's
        // TextOf, so tests compare text as the grid shows it.
        const TField &f = Table().FieldByName(Field);
        return f.TextOf(Table().ViewValue(Row, f.Index()));
    }

    // The row of an address, wherever it is shown.
    TRow RowOf(int Addr)
    {
        // A linear scan that compares the address as an integer, so the exported "01" and a plain
        // 1 match the same row.
        for (int row = 0; row < Table().RecordCount(); ++row)
            if (Text(row, RoomTableField::RoomAddr).toInt() == Addr)
                return {Text(row, RoomTableField::RoomNo), Text(row, RoomTableField::UserCode),
                        Text(row, RoomTableField::UserName)};
        // Returns a TRow with three empty cells when no shown row has this address.
        return {};
    }

    // A row as an opened document holds it: not a change of the document.
    void SetRow(int Addr, const TRow &Row)
    {
        // The address is matched as RoomAddrText formats it. On a miss, QVERIFY returns from this
        // helper only, and the test is marked failed.
        QVERIFY(Table().Locate(RoomTableField::RoomAddr, RoomAddrText(Addr)));
        Table().Edit();
        Table().FieldByName(RoomTableField::RoomNo).SetAsString(Row.RoomNo);
        Table().FieldByName(RoomTableField::UserCode).SetAsString(Row.UserCode);
        Table().FieldByName(RoomTableField::UserName).SetAsString(Row.UserName);
        Table().Post();
        // Clearing the flag after Post makes the row count as loaded rather than typed, so later
        // checks see only changes made by the code under test.
        FContext->DataChanged = false;
    }

    // The addresses in the order the rows are shown.
    QList<int> ShownOrder()
    {
        QList<int> order;
        for (int row = 0; row < Table().RecordCount(); ++row)
            order << Text(row, RoomTableField::RoomAddr).toInt();
        return order;
    }

    QList<TRow> AllRows()
    {
        QList<TRow> rows;
        // Walks addresses 1 to RoomTableRows rather than shown rows, so the list is in address
        // order whatever sort is shown. Two lists are equal only if every address holds the same
        // cells.
        for (int a = 1; a <= RoomTableRows; ++a)
            rows << RowOf(a);
        return rows;
    }

    QString FilePath(const char *Name) const { return FDir.filePath(QLatin1String(Name)); }

private slots:
    // Every file path used by the tests lies in this temporary directory.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void init()
    {
        FPrompts.Clear();
        FView = TFakeView();
        FContext = std::make_unique<TWorkspaceContext>(FNoLink, FDevice, FPrompts);
        FContext->UnbrokenWrites = &FView;
        FPage = std::make_unique<TRoomTablePage>(*FContext);
        FPage->SetView(FView);
        // Gives the dataset its address rows, which RowOf, SetRow and the import all locate by
        // address.
        FPage->BuildRoomTable();
    }

    void cleanup()
    {
        // Joins every unexpected prompt with "; " so that one failure reports them all.
        QVERIFY2(FPrompts.Unexpected().isEmpty(), qPrintable(FPrompts.Unexpected().join(QLatin1String("; "))));
        FPage.reset();
    }

    // Typing in the grid marks the document changed, so that New, Open and
    // Exit ask before they drop it; a cell closed unchanged and the page's
    // own filling of the table do not.
    void gridEditMarksChanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changed");
        QTest::newRow("a name") << RoomTableField::UserName << "Anna" << true;
        QTest::newRow("a room number") << RoomTableField::RoomNo << "102" << true;
        QTest::newRow("a user code") << RoomTableField::UserCode << "1002" << true;
        QTest::newRow("a name erased") << RoomTableField::UserName << "" << true;
        // Rows "the same name" and "an empty cell left empty" type what the cell already holds:
        // Bob from the name list, or nothing, since the call table is empty. DataChanged must stay
        // false for both.
        QTest::newRow("the same name") << RoomTableField::UserName << "Bob" << false;
        QTest::newRow("an empty cell left empty") << RoomTableField::UserCode << "" << false;
    }
    void gridEditMarksChanged()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        TNameList names;
        // Bob lands at address 1 with room 101. Because the call table is empty, every user code
        // stays blank.
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Bob"), 1, QStringLiteral("101")));
        FDevice.SetNameList(std::move(names));
        FDevice.SetCallTableList(TCallTableList());
        FPage->ShowNameList();
        FPage->ShowCallTable();
        // Filling the table through ShowNameList and ShowCallTable must not count as a change.
        QVERIFY(!FContext->DataChanged);

        // The model wraps the same dataset, so setData takes the path that typing in the grid
        // takes.
        TDatasetTableModel grid(Table(), FPrompts);
        // Row 0 is address 1, because nothing has been sorted yet.
        QVERIFY(grid.setData(grid.index(0, grid.ColumnOfField(field)), typed));
        QCOMPARE(Text(0, field), typed);
        QCOMPARE(FContext->DataChanged, changed);
    }

    // Export writes the header and the 32 rows in address order, whatever
    // order is shown; an import of that file gives the same table back.
    void exportThenImport()
    {
        SetRow(1, {QStringLiteral("101"), QStringLiteral("1001"), QStringLiteral("Smith, Anna")});
        // A comma, embedded quotes and a non-ASCII name exercise the quoting and the UTF-8
        // encoding of the export.
        SetRow(2, {QStringLiteral("9"), QStringLiteral(""), QStringLiteral("\"Bo\" Berg")});
        SetRow(32, {QStringLiteral("3201"), QStringLiteral("32"), QStringLiteral("Müller")});
        const QList<TRow> before = AllRows();
        // Sorting by name first shows that the export ignores the shown order.
        FPage->SortBy(TRoomTableOrder::Name);
        const QString file = FilePath("room.csv");
        FPage->ExportTo(file);

        const QByteArray bytes = ReadBytes(file);
        // "Smith, Anna" is quoted because of its comma. "Bo" has its quotes doubled inside a
        // quoted field. Address 3 has three empty fields. Addresses are written with two digits.
        QVERIFY(bytes.startsWith(Bom + "Address,Room No.,User Code,User Name\r\n01,101,1001,\"Smith, Anna\"\r\n"
                                       "02,9,,\"\"\"Bo\"\" Berg\"\r\n03,,,\r\n"));
        // The last row is address 32, with the name in UTF-8 bytes.
        QVERIFY(bytes.endsWith("32,3201,32,M\xC3\xBCller\r\n"));
        // 33 line ends: the header plus one line for each of the 32 addresses.
        QCOMPARE(bytes.count("\r\n"), 33);

        FPage->BuildRoomTable();
        // Rebuilding must not mark the document changed, so the DataChanged check after the import
        // reflects the import alone.
        QVERIFY(!FContext->DataChanged);
        FPage->ImportFrom(file);
        QCOMPARE(AllRows(), before);
        QVERIFY(FContext->DataChanged);
        // A successful import raises no prompt of any kind.
        QVERIFY(FPrompts.Events().empty());
    }

    // What spreadsheets write in other locales is read as well.
    void importVariants_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("LF, no mark") << QByteArray("Address,Room No.,User Code,User Name\n7,70,700,Ann\n");
        QTest::newRow("semicolons") << QByteArray(Bom + "Address;Room No.;User Code;User Name\r\n7;70;700;Ann\r\n");
        QTest::newRow("no header, blank lines") << QByteArray("\r\n07,70,700,Ann\r\n\r\n");
        QTest::newRow("quoted, no line end") << QByteArray("\"07\",\"70\",\"700\",\"Ann\"");
    }
    void importVariants()
    {
        QFETCH(QByteArray, content);
        // Address 8 holds values that no variant lists, to show that unlisted rows survive an
        // import.
        SetRow(8, {QStringLiteral("80"), QStringLiteral("800"), QStringLiteral("Eve")});
        const QString file = FilePath("variant.csv");
        QVERIFY(WriteBytes(file, content));
        FPage->ImportFrom(file);
        QCOMPARE(RowOf(7), (TRow {QStringLiteral("70"), QStringLiteral("700"), QStringLiteral("Ann")}));
        // An address the file does not list keeps its row.
        QCOMPARE(RowOf(8), (TRow {QStringLiteral("80"), QStringLiteral("800"), QStringLiteral("Eve")}));
    }

    // A file with one bad line changes nothing and names the line and field.
    void importRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("codePage");
        const QByteArray head("Address,Room No.,User Code,User Name\r\n01,1,1,A\r\n");
        QTest::newRow("address out of range") << head + "33,1,1,B\r\n" << "Line 3: Address: \"33\"" << QByteArray("WINDOWS-1252");
        QTest::newRow("address not a number") << head + "x1,1,1,B\r\n" << "Line 3: Address: \"x1\"" << QByteArray("WINDOWS-1252");
        QTest::newRow("address twice") << head + "1,2,2,B\r\n" << "Line 3: Address: 1 is listed twice" << QByteArray("WINDOWS-1252");
        QTest::newRow("too few fields") << head + "02,1,1\r\n" << "Line 3: the number of fields is 3, not 4" << QByteArray("WINDOWS-1252");
        QTest::newRow("user code of 9 bytes") << head + "02,1,123456789,B\r\n" << "Line 3: User Code: \"123456789\" is longer than 8 bytes" << QByteArray("WINDOWS-1252");
        QTest::newRow("room number too long") << head + "02,12345678901,1,B\r\n" << "Line 3: Room No.: \"12345678901\" is longer than 10 bytes" << QByteArray("WINDOWS-1252");
        // Eleven characters, 22 bytes in a double-byte code page.
        QTest::newRow("name too long in the code page") << head + QString(QStringLiteral("02,1,1,") + QString(11, QChar(0x4E2D))).toUtf8() + "\r\n"
                                                       << "Line 3: Name:" << QByteArray("GBK");
        QTest::newRow("quote not closed") << head + "02,1,1,\"B\r\n03,1,1,C\r\n" << "Line 3: a quoted field is not closed" << QByteArray("WINDOWS-1252");
        QTest::newRow("other columns") << QByteArray("Addr,Name\r\n01,A\r\n") << "Line 1: the columns must be" << QByteArray("WINDOWS-1252");
    }
    void importRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(QByteArray, codePage);
        // Byte lengths of the text fields are counted in this code page. The GBK row shows that a
        // name of 11 characters fails by its byte count.
        SetAnsiCodePage(codePage);
        // Non-default values at address 1 make any partial import visible.
        SetRow(1, {QStringLiteral("old"), QStringLiteral("9"), QStringLiteral("Old")});
        const QList<TRow> before = AllRows();
        const QString file = FilePath("bad.csv");
        QVERIFY(WriteBytes(file, content));
        // RunWorkspaceAction returns false when the action ends with an error prompt.
        QVERIFY(!RunWorkspaceAction(FPrompts, [&] { FPage->ImportFrom(file); }));
        QCOMPARE(FPrompts.Errors().size(), 1);
        QVERIFY2(FPrompts.Errors().first().startsWith(message), qPrintable(FPrompts.Errors().first()));
        QVERIFY(FPrompts.Errors().first().endsWith(QStringLiteral("Nothing was imported.")));
        QCOMPARE(AllRows(), before);
        QVERIFY(!FContext->DataChanged);
    }

    // The grid's captions are fixed English; a message in another language
    // names the column in that language.
    void importRefusedInTheUsersLanguage()
    {
        SetAnsiCodePage("WINDOWS-1252");
        QVERIFY(LoadLanguageFile(QStringLiteral(VZR40_SOURCE_DIR "/lang/Language.DEU")));
        LoadLanguageTexts();
        const QString file = FilePath("lang.csv");
        QVERIFY(WriteBytes(file, "Address,Room No.,User Code,User Name\r\n02,1,123456789,B\r\n"));
        const bool done = RunWorkspaceAction(FPrompts, [&] { FPage->ImportFrom(file); });
        // The built-in texts are restored before any check, so a failing QCOMPARE, which returns
        // at once, cannot leave German texts for later tests.
        LanguageStrings().Clear();
        RestoreBuiltInTexts();
        QVERIFY(!done);
        QCOMPARE(FPrompts.Errors(),
                 QStringList {QStringLiteral("Zeile 2: Benutzercode: „123456789“ ist länger als 8 Byte. Es wurde nichts importiert.")});
    }

    void importOfAFolderOrNothing()
    {
        // A folder and a missing file must each give exactly one error that names the path with
        // native separators.
        for (const QString &path : {FDir.path(), FilePath("missing.csv")}) {
            // Clearing per path makes the error count apply to one attempt only.
            FPrompts.Clear();
            QVERIFY(!RunWorkspaceAction(FPrompts, [&] { FPage->ImportFrom(path); }));
            QCOMPARE(FPrompts.Errors().size(), 1);
            QVERIFY(FPrompts.Errors().first().contains(QDir::toNativeSeparators(path)));
        }
    }

    // Room numbers by value, names in the user's collation, empty rows last;
    // asking again goes back to address order; collecting always gives the
    // lists in address order.
    void sorts()
    {
        // Room numbers "10", "9", "9B" and "Lobby"; names "bert", "Anna", "Carl" and none at
        // address 12.
        SetRow(3, {QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("bert")});
        SetRow(5, {QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("Anna")});
        SetRow(9, {QStringLiteral("9B"), QStringLiteral("9"), QStringLiteral("Carl")});
        SetRow(12, {QStringLiteral("Lobby"), QStringLiteral("12"), QStringLiteral("")});

        FPage->SortBy(TRoomTableOrder::RoomNo);
        // By value: 5 ("9"), 9 ("9B"), 3 ("10"), then 12 ("Lobby"), then address 1, which is
        // empty. So 9 comes before 10 although "10" sorts first as text.
        QCOMPARE(ShownOrder().mid(0, 5), (QList<int> {5, 9, 3, 12, 1}));
        FPage->SortBy(TRoomTableOrder::Name);
        QCOMPARE(FPage->Order(), TRoomTableOrder::Name);
        // "bert" falls between "Anna" and "Carl", so case does not decide the order. Address 1,
        // which has no name, follows them.
        QCOMPARE(ShownOrder().mid(0, 4), (QList<int> {5, 3, 9, 1}));

        FPage->CollectNameList();
        FPage->CollectCallTable();
        QList<int> nameAddrs;
        for (const auto &item : FDevice.NameList())
            nameAddrs << item->RoomAddr();
        // Only addresses that hold a name are collected. Address 12 has none, and the result is in
        // address order despite the name sort.
        QCOMPARE(nameAddrs, (QList<int> {3, 5, 9}));
        QList<QByteArray> callAddrs;
        for (const auto &item : FDevice.CallTableList())
            callAddrs << item->RoomAddr();
        // The call table collects every address with a user code, including nameless 12, as
        // two-digit address bytes.
        QCOMPARE(callAddrs, (QList<QByteArray> {"03", "05", "09", "12"}));

        FPage->SortBy(TRoomTableOrder::Name);
        // Asking again for the order already shown switches back to address order.
        QCOMPARE(FPage->Order(), TRoomTableOrder::Address);
        QCOMPARE(ShownOrder().mid(0, 4), (QList<int> {1, 2, 3, 4}));
        // Neither sorting nor collecting counts as a change of the document.
        QVERIFY(!FContext->DataChanged);
    }
};

QTEST_GUILESS_MAIN(TestRoomTablePage)
#include "tst_room_table_page.moc"
