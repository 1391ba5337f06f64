// The room table's joins with the record's lists, the name texts, and the
// value rules of the parameter pages, without a device.
#include <QtTest>

#include "common/ansi_text.h"
#include "common/my_simple_dataset.h"
#include "device/param_fields.h"
#include "l10n/language_str.h"
#include "workspace/room_table.h"
#include "workspace/workspace.h"

namespace {

// The three editable texts of one room-table row, as the table shows them.
struct TRow {
    QString UserCode;
    QString UserName;
    QString RoomNo;
};

// Addr is the 1-based room address and maps to row Addr-1; cells are read by row index, without
// moving the current record.
TRow RowOf(TMySimpleADODataset &Table, int Addr)
{
    const int row = Addr - 1;
    auto text = [&](const char *field) {
        const TField &f = Table.FieldByName(QString::fromLatin1(field));
        return f.TextOf(Table.ViewValue(row, f.Index()));
    };
    return {text("UserCode"), text("UserName"), text("RoomNo")};
}

// Leaves the current record on the edited row.
void SetRow(TMySimpleADODataset &Table, int Addr, const TRow &Row)
{
    Table.MoveTo(Addr - 1);
    Table.Edit();
    Table.FieldByName(QStringLiteral("UserCode")).SetAsString(Row.UserCode);
    Table.FieldByName(QStringLiteral("UserName")).SetAsString(Row.UserName);
    Table.FieldByName(QStringLiteral("RoomNo")).SetAsString(Row.RoomNo);
    Table.Post();
}

// Each item is copied into its own unique_ptr, because the list owns its entries.
TNameList Names(std::initializer_list<TNameListItem> Items)
{
    TNameList list;
    for (const TNameListItem &i : Items)
        list.push_back(std::make_unique<TNameListItem>(i));
    return list;
}

// Pairs of user code and room address, both kept as raw bytes.
TCallTableList Calls(std::initializer_list<std::pair<const char *, const char *>> Items)
{
    TCallTableList list;
    for (const auto &[code, addr] : Items)
        list.push_back(std::make_unique<TCallTableItem>(QByteArray(code), QByteArray(addr)));
    return list;
}

} // namespace

class TestRoomTable : public QObject {
    Q_OBJECT

    TMySimpleADODataset FTable {QStringLiteral("Query_RoomTable")};

private slots:
    // Runs before each test function, so every test starts from a freshly built 32-row table.
    void init() { BuildRoomTable(FTable); }

    void build()
    {
        QCOMPARE(FTable.RecordCount(), 32);
        for (int a = 1; a <= 32; ++a) {
            const TField &addr = FTable.FieldByName(QStringLiteral("RoomAddr"));
            // Address 3 is shown as "03": two digits, zero-padded.
            QCOMPARE(addr.TextOf(FTable.ViewValue(a - 1, addr.Index())), QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')));
            const TRow row = RowOf(FTable, a);
            QVERIFY(row.UserCode.isEmpty() && row.UserName.isEmpty() && row.RoomNo.isEmpty());
        }
        QCOMPARE(FTable.RecNo(), 0);
        // A second build starts empty again.
        SetRow(FTable, 3, {"103", "Lee", "3C"});
        // Rebuilt after row 3 was filled, to show that a build clears earlier values.
        BuildRoomTable(FTable);
        QCOMPARE(FTable.RecordCount(), 32);
        QVERIFY(RowOf(FTable, 3).UserName.isEmpty());
    }

    // Entries go to their address's row; the later of two wins; addresses
    // without a row are skipped, also those whose first two digits name
    // one; a show first clears what was there.
    void showLists()
    {
        SetRow(FTable, 9, {"909", "Old", "9Z"});
        // Address 5 ends up with "Later" over "First"; 0, 33 and 321 have no row, and 321 is
        // skipped although its first two digits would be row 32. The room number ("801" at 32) is
        // not tied to the address.
        ShowNameList(FTable, Names({{"Smith", 1, "1A"}, {"Jones", 32, "801"}, {"First", 5, "5A"},
                                    {"Later", 5, "5B"}, {"Nobody", 0, "0"}, {"Far", 33, "33"},
                                    {"Beyond", 321, "321"}}));
        // Addresses are matched as whole two-character texts: "05" appears twice and "2" wins,
        // "00" and "40" name no row, and "011" and "320" are skipped although "01" and "32" are
        // rows.
        ShowCallTable(FTable, Calls({{"101", "01"}, {"3232", "32"}, {"1", "05"}, {"2", "05"}, {"x", "00"}, {"y", "40"},
                                     {"z", "011"}, {"w", "320"}}));
        QCOMPARE(RowOf(FTable, 1).UserName, QStringLiteral("Smith"));
        QCOMPARE(RowOf(FTable, 1).RoomNo, QStringLiteral("1A"));
        QCOMPARE(RowOf(FTable, 1).UserCode, QStringLiteral("101"));
        QCOMPARE(RowOf(FTable, 32).UserName, QStringLiteral("Jones"));
        QCOMPARE(RowOf(FTable, 32).UserCode, QStringLiteral("3232"));
        QCOMPARE(RowOf(FTable, 5).UserName, QStringLiteral("Later"));
        QCOMPARE(RowOf(FTable, 5).RoomNo, QStringLiteral("5B"));
        QCOMPARE(RowOf(FTable, 5).UserCode, QStringLiteral("2"));
        // Row 9 had no entry in either list, so its empty cells show that a show clears every row
        // first.
        const TRow cleared = RowOf(FTable, 9);
        QVERIFY(cleared.UserName.isEmpty() && cleared.RoomNo.isEmpty() && cleared.UserCode.isEmpty());
        // The shows leave the first record current, whatever row was current before.
        QCOMPARE(FTable.RecNo(), 0);
    }

    // Rows in address order; a name without a room number is kept, a room
    // number without a name is not.
    void collectLists()
    {
        // Rows are filled out of address order to show that collection follows the address.
        SetRow(FTable, 32, {"12345678", "Wang", "801"});
        SetRow(FTable, 2, {"", "NoRoom", ""});
        SetRow(FTable, 3, {"103", "", "3C"});
        SetRow(FTable, 1, {"101", "Smith", "1A"});
        // Rows 1, 2 and 32 have names; row 3 has only a room number and is left out.
        const TNameList names = CollectNameList(FTable);
        QCOMPARE(int(names.size()), 3);
        QCOMPARE(names[0]->RoomAddr(), 1);
        QCOMPARE(names[0]->OwnerName(), QStringLiteral("Smith"));
        QCOMPARE(names[0]->RoomNo(), QStringLiteral("1A"));
        QCOMPARE(names[1]->RoomAddr(), 2);
        QVERIFY(names[1]->RoomNo().isEmpty());
        QCOMPARE(names[2]->RoomAddr(), 32);

        // The user code decides here: rows 1, 3 and 32 have one, while nameless row 3 is kept and
        // code-less row 2 is not; the address comes back as two digits, e.g. "03".
        const TCallTableList calls = CollectCallTable(FTable);
        QCOMPARE(int(calls.size()), 3);
        QCOMPARE(calls[0]->UserCode(), QByteArray("101"));
        QCOMPARE(calls[0]->RoomAddr(), QByteArray("01"));
        QCOMPARE(calls[1]->RoomAddr(), QByteArray("03"));
        QCOMPARE(calls[2]->UserCode(), QByteArray("12345678"));
        QCOMPARE(calls[2]->RoomAddr(), QByteArray("32"));
    }

    // A cell still being edited is part of what is collected.
    void collectTakesTheRowBeingEdited()
    {
        // Row index 6 is address 7; no Post follows, so the edit is still pending when collecting.
        FTable.MoveTo(6);
        FTable.Edit();
        FTable.FieldByName(QStringLiteral("UserName")).SetAsString(QStringLiteral("Typing"));
        const TNameList names = CollectNameList(FTable);
        // The fresh table from init has no other names, so only address 7 counts.
        QCOMPARE(int(names.size()), 1);
        QCOMPARE(names[0]->RoomAddr(), 7);
        QCOMPARE(names[0]->OwnerName(), QStringLiteral("Typing"));
    }

    void splitNameText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roomNo");
        QTest::addColumn<QString>("owner");
        QTest::newRow("room and owner") << "[12A]Smith" << "12A" << "Smith";
        QTest::newRow("owner alone") << "Smith" << "" << "Smith";
        QTest::newRow("empty room") << "[]Smith" << "" << "Smith";
        QTest::newRow("bracket first") << "]Smith" << "" << "Smith";
        // The first character is dropped unread; the room number runs from the second character up
        // to the first ']', and the owner is everything after.
        QTest::newRow("first character skipped whatever it is") << "X12]Y" << "12" << "Y";
        // The first ']' at index 2 ends the room number, so "2]3" is left as the owner.
        QTest::newRow("first bracket closes") << "[1]2]3" << "1" << "2]3";
        QTest::newRow("room without owner") << "[7]" << "7" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void splitNameText()
    {
        QFETCH(QString, text);
        QFETCH(QString, roomNo);
        QFETCH(QString, owner);
        // Filled with junk so the test proves SplitNameText overwrites both outputs, also with
        // empty text.
        QString r = QStringLiteral("junk");
        QString o = QStringLiteral("junk");
        SplitNameText(text, r, o);
        QCOMPARE(r, roomNo);
        QCOMPARE(o, owner);
    }

    void nameEntryText_data()
    {
        QTest::addColumn<QString>("roomNo");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("short") << "1A" << "Smith" << QByteArray("[1A]Smith");
        // "[1234]" is 6 bytes plus 14 of owner, which is exactly the 20-byte limit, so nothing is
        // cut.
        QTest::newRow("exactly 20") << "1234" << "abcdefghijklmn" << QByteArray("[1234]abcdefghijklmn");
        // "[801]" takes 5 bytes, leaving 15 for the owner: "Alexander Hamil".
        QTest::newRow("cut to 20 bytes") << "801" << "Alexander Hamiltonian" << QByteArray("[801]Alexander Hamil");
        // Under WINDOWS-1252 the umlaut becomes the single byte 0xFC, so the limit counts bytes in
        // that code page.
        QTest::newRow("code page") << "2" << QString::fromUtf8("M\u00FCller") << QByteArray("[2]M\xFCller");
    }
    void nameEntryText()
    {
        QFETCH(QString, roomNo);
        QFETCH(QString, owner);
        QFETCH(QByteArray, bytes);
        // Set in every row, since the byte conversion depends on the current code page.
        SetAnsiCodePage("WINDOWS-1252");
        // Address 3 does not appear in the bytes; the entry text holds only the room number and
        // the owner.
        QCOMPARE(NameEntryText(TNameListItem(owner, 3, roomNo)), bytes);
    }

    void callTableLayout()
    {
        // Eight digits fit; nine do not, and the error names both the code and its address "07".
        QVERIFY(CallTableLayoutError(Calls({{"12345678", "01"}, {"1", "32"}})).isEmpty());
        const QString error = CallTableLayoutError(Calls({{"1", "01"}, {"123456789", "07"}}));
        QVERIFY(error.contains(QLatin1String("123456789")));
        QVERIFY(error.contains(QLatin1String("07")));
    }

    void advParamLayout_data()
    {
        QTest::addColumn<QByteArray>("code1");
        QTest::addColumn<QByteArray>("inputMode");
        QTest::addColumn<QByteArray>("code2");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("wanted");
        // Widths that pass: both unlock codes 4 bytes and the input mode 8; the rows below show
        // that shorter, empty and longer values all fail.
        QTest::newRow("all fit") << QByteArray("1234") << QByteArray("22232222") << QByteArray("5678") << "" << 0;
        QTest::newRow("code 1 short") << QByteArray("123") << QByteArray("22232222") << QByteArray("5678") << "Unlock Code 1" << 4;
        QTest::newRow("code 1 empty") << QByteArray() << QByteArray("22232222") << QByteArray("5678") << "Unlock Code 1" << 4;
        QTest::newRow("input mode long") << QByteArray("1234") << QByteArray("222322221") << QByteArray("5678") << "Input Mode" << 8;
        QTest::newRow("code 2 long") << QByteArray("1234") << QByteArray("22232222") << QByteArray("56789") << "Unlock Code 2" << 4;
        // All three fields are wrong here, and the error reports Unlock Code 1.
        QTest::newRow("first in layout order") << QByteArray("1") << QByteArray("2") << QByteArray("3") << "Unlock Code 1" << 4;
    }
    void advParamLayout()
    {
        QFETCH(QByteArray, code1);
        QFETCH(QByteArray, inputMode);
        QFETCH(QByteArray, code2);
        QFETCH(QString, field);
        QFETCH(int, wanted);
        TDevice_VZR40 device;
        device.SetUnlockcode1(code1);
        device.SetInputMode(inputMode);
        device.SetUnlockcode2(code2);
        const QString error = AdvParamLayoutError(device);
        // An empty field column means the layout must pass.
        if (field.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            return;
        }
        QVERIFY(error.startsWith(field));
        QVERIFY(error.contains(QStringLiteral("%1 bytes").arg(wanted)));
    }

    void voltageText_data()
    {
        QTest::addColumn<double>("voltage");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 12.5 << "12.50";
        // Five characters wide, padded on the left: 9.8 becomes " 9.80".
        QTest::newRow("five wide") << 9.8 << " 9.80";
        QTest::newRow("rounded") << 15.9875 << "15.99";
        // Zero, negative and NaN all give "Unknown", so only positive voltages are shown as
        // numbers.
        QTest::newRow("zero") << 0.0 << "Unknown";
        QTest::newRow("negative") << -1.0 << "Unknown";
        QTest::newRow("not a number") << std::nan("") << "Unknown";
    }
    void voltageText()
    {
        QFETCH(double, voltage);
        QFETCH(QString, text);
        QCOMPARE(DeviceVoltageText(voltage), text);
    }

    void languageName_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "English";
        QTest::newRow("8") << 8 << "Simplified Chinese";
        QTest::newRow("13") << 13 << "Russian";
        // Numbers outside 1 to 13 (0 and 14 here) fall back to English.
        QTest::newRow("0") << 0 << "English";
        QTest::newRow("14") << 14 << "English";
    }
    void languageName()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QCOMPARE(LanguageName(language), name);
    }
};

// Runs the tests under a core application without widgets; the moc include follows because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestRoomTable)
#include "tst_room_table.moc"
