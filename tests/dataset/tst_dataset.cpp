/*
 * Tests TMySimpleADODataset, the in-memory table behind the program's grids, together with the
 * card table rules in TCardTableFixture. Each test builds its own table: a declare function adds
 * columns, CreateDataSet opens it, and Insert or Edit followed by Post writes rows. Hooks such as
 * BeforePost and OnNewRecord can stop a step with ESilentAbort. Plain rule breaks raise
 * EDatasetError, which ErrorOf turns into text. The tests pin down cursor movement, automatic
 * posting on a move, null handling, searches while a record is open, and the string-field rules
 * for trimming, character types and display text.
 */
#include <QtTest>

#include "card_table_fixture.h"
#include "common/errors.h"
#include "common/my_simple_dataset.h"
#include "common/scripted_prompts.h"
#include "workspace/card_view.h"
#include "workspace/room_table.h"
#include "workspace/trace_page.h"

namespace {

// Code (text) and Key (text) and Num (integer), for the searches.
void DeclareSearchTable(TMySimpleADODataset &t)
{
    // Code and Key hold ten characters. The search and locate rows rely on this when they give
    // values exactly ten and eleven characters long.
    t.AddField(QStringLiteral("Code"), ftString, 10);
    t.AddField(QStringLiteral("Key"), ftString, 10);
    t.AddField(QStringLiteral("Num"), ftInteger);
}

// Leaving num as a null QVariant stores Num as null. Locate and UnderFindRecord2 rely on such a
// null row.
void AddRow(TMySimpleADODataset &t, const QString &code, const QString &key, const QVariant &num = QVariant())
{
    t.Insert();
    t.FieldByName(QStringLiteral("Code")).SetAsString(code);
    t.FieldByName(QStringLiteral("Key")).SetAsString(key);
    t.FieldByName(QStringLiteral("Num")).SetValue(num);
    t.Post();
}

// Returns the message of an EDatasetError, or an empty string when the operation succeeds. Other
// exceptions, such as ESilentAbort, pass through to the caller.
QString ErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const EDatasetError &e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void freshTableIsEmptyAtBothEnds()
    {
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        QVERIFY(!t.Active());
        // Insert is refused until CreateDataSet has opened the table.
        QVERIFY(!ErrorOf([&] { t.Insert(); }).isEmpty());
        t.CreateDataSet();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(t.RecordCount(), 0);
        QVERIFY(t.Bof());
        QVERIFY(t.Eof());
        // On an empty table, First leaves both ends flagged; the cursor has no row to land on.
        t.First();
        QVERIFY(t.Bof() && t.Eof());
        // Field names are found without regard to case, so "code" finds Code, and with no row its
        // value reads as null.
        QVERIFY(t.FieldByName(QStringLiteral("code")).IsNull());
        QVERIFY(!ErrorOf([&] { t.Delete(); }).isEmpty());
        QVERIFY(!ErrorOf([&] { t.Edit(); }).isEmpty());
    }

    void createOnOpenTableFailsAndKeepsIt()
    {
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        t.CreateDataSet();
        AddRow(t, QStringLiteral("A"), QStringLiteral("1"));
        // A second CreateDataSet on an open table fails and keeps both the row and the cursor.
        QVERIFY(!ErrorOf([&] { t.CreateDataSet(); }).isEmpty());
        QVERIFY(t.Active());
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("A"));
    }

    void closeAndRecreateEmptiesAndKeepsColumns()
    {
        TMySimpleADODataset t;
        DeclareRoomTable(t);
        int opened = 0;
        // Adding one to the count lets the test tell a hook that ran on an empty table (opened =
        // 1) from one that never ran (opened = 0).
        t.AfterOpen = [&](TMySimpleADODataset &ds) { opened = ds.RecordCount() + 1; };
        t.CreateDataSet();
        t.Insert();
        t.FieldByName(QStringLiteral("RoomAddr")).SetAsString(QStringLiteral("01"));
        t.Post();
        // Close throws away the rows but not the column declarations.
        t.Close();
        QVERIFY(!t.Active());
        QCOMPARE(t.RecordCount(), 0);
        t.CreateDataSet();
        QCOMPARE(opened, 1);
        QCOMPARE(t.RecordCount(), 0);
        // DeclareRoomTable gives four columns, which survive the close and re-create. New columns
        // are refused once the table has been created.
        QCOMPARE(t.FieldCount(), 4);
        QCOMPARE(t.Fields(3).FieldName(), QStringLiteral("RoomNo"));
        QCOMPARE(t.Fields(3).DisplayLabel(), QStringLiteral("Room No."));
        QVERIFY(!ErrorOf([&] { t.AddField(QStringLiteral("Extra"), ftString); }).isEmpty());
    }

    void declaringTwiceIsRefused()
    {
        TMySimpleADODataset t;
        t.AddField(QStringLiteral("CardNo"), ftString);
        // Names differing only in case count as the same column. FieldByName throws for an unknown
        // name, while FindField returns the field or nothing.
        QVERIFY(!ErrorOf([&] { t.AddField(QStringLiteral("cardno"), ftInteger); }).isEmpty());
        QVERIFY(!ErrorOf([&] { (void)t.FieldByName(QStringLiteral("Missing")); }).isEmpty());
        QCOMPARE(t.FindField(QStringLiteral("CARDNO")), &t.Fields(0));
    }

    void nullReadsAsEmptyAndZero()
    {
        TMySimpleADODataset t;
        DeclareTraceTable(t);
        t.CreateDataSet();
        t.Insert();
        for (int i = 0; i < t.FieldCount(); ++i)
            QVERIFY(t.Fields(i).IsNull());
        // Null fields read as zero, an empty string or an invalid time, never as an error.
        QCOMPARE(t.FieldByName(QStringLiteral("No")).AsInteger(), 0);
        QCOMPARE(t.FieldByName(QStringLiteral("No")).AsFloat(), 0.0);
        QCOMPARE(t.FieldByName(QStringLiteral("TransData")).AsString(), QString());
        QVERIFY(!t.FieldByName(QStringLiteral("TraceTime")).AsTime().isValid());
        t.FieldByName(QStringLiteral("No")).SetAsInteger(7);
        t.FieldByName(QStringLiteral("TraceTime")).SetAsString(QStringLiteral("13:05:09"));
        // Assigning an empty string stores null; the test checks this below.
        t.FieldByName(QStringLiteral("TransData")).SetAsString(QString());
        t.Post();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsString(), QStringLiteral("7"));
        QCOMPARE(t.FieldByName(QStringLiteral("TraceTime")).AsTime(), QTime(13, 5, 9));
        // A grid shows the time as the user's locale writes it, as exports do.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(t.FieldByName(QStringLiteral("TraceTime")).DisplayText(), QStringLiteral("1:05:09 PM"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(t.FieldByName(QStringLiteral("TraceTime")).DisplayText(), QStringLiteral("13:05:09"));
        QLocale::setDefault(QLocale::c());
        QVERIFY(t.FieldByName(QStringLiteral("TransData")).IsNull());
        t.Edit();
        // Clear returns a posted field to null through an ordinary edit.
        t.FieldByName(QStringLiteral("No")).Clear();
        t.Post();
        QVERIFY(t.FieldByName(QStringLiteral("No")).IsNull());
    }

    void valueThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("letters as integer") << "No" << QVariant(QStringLiteral("12a"));
        // This value is too large for the integer column, so it is refused like letters.
        QTest::newRow("out of range integer") << "No" << QVariant(QStringLiteral("99999999999"));
        QTest::newRow("not a time") << "TraceTime" << QVariant(QStringLiteral("25:00:00"));
    }
    void valueThatDoesNotFitIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        TMySimpleADODataset t;
        DeclareTraceTable(t);
        t.CreateDataSet();
        t.Insert();
        t.FieldByName(QStringLiteral("No")).SetAsInteger(1);
        t.FieldByName(QStringLiteral("TraceTime")).SetAsTime(QTime(1, 2, 3));
        const QVariant before = t.FieldByName(field).Value();
        // The error names the field by its display label, and the value set before the failed
        // assignment is still there.
        QVERIFY(ErrorOf([&] { t.FieldByName(field).SetValue(value); }).contains(t.FieldByName(field).DisplayLabel()));
        QCOMPARE(t.FieldByName(field).Value(), before);
    }

    void writingNeedsEditOrInsert()
    {
        TCardTableFixture f;
        f.AddCard(QStringLiteral("11111111"));
        // Writing while browsing raises an error and leaves the row unchanged.
        QVERIFY(!ErrorOf([&] { f.Query_Access.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("2")); }).isEmpty());
        QCOMPARE(f.CardNo(), QStringLiteral("11111111"));
    }

    void navigationFlags()
    {
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        t.CreateDataSet();
        for (const char *c : {"A", "B", "C"})
            AddRow(t, QLatin1String(c), QString());
        t.First();
        QVERIFY(t.Bof() && !t.Eof());
        QCOMPARE(t.FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("A"));
        QStringList seen;
        while (!t.Eof()) {
            seen << t.FieldByName(QStringLiteral("Code")).AsString();
            t.Next();
        }
        QCOMPARE(seen, QStringList({"A", "B", "C"}));
        // Next on the last row sets Eof but leaves the cursor on that row, so RecNo stays 2. Prior
        // on the first row sets Bof, which is why RecNo ends at 0.
        QCOMPARE(t.RecNo(), 2);
        t.Last();
        QVERIFY(t.Eof() && !t.Bof());
        seen.clear();
        while (!t.Bof()) {
            seen << t.FieldByName(QStringLiteral("Code")).AsString();
            t.Prior();
        }
        QCOMPARE(seen, QStringList({"C", "B", "A"}));
        QCOMPARE(t.RecNo(), 0);
    }

    // The card view dialog removes ticked rows walking back from the last row.
    void deletingTickedRowsBackwards()
    {
        TMySimpleADODataset t;
        DeclareCardViewTable(t);
        t.CreateDataSet();
        const QList<bool> ticks = {true, false, true, true};
        for (int i = 0; i < ticks.size(); ++i) {
            t.Insert();
            t.FieldByName(QStringLiteral("CardNo")).SetAsString(QString::number(10000000 + i));
            t.FieldByName(QStringLiteral("Selected")).SetAsBoolean(ticks[i]);
            t.Post();
        }
        QStringList deleted;
        t.Last();
        while (!t.Bof()) {
            if (t.FieldByName(QStringLiteral("Selected")).AsBoolean()) {
                deleted << t.FieldByName(QStringLiteral("CardNo")).AsString();
                t.Delete();
            } else {
                t.Prior();
            }
        }
        QCOMPARE(deleted, QStringList({"10000003", "10000002", "10000000"}));
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("CardNo")).AsString(), QStringLiteral("10000001"));
    }

    void newRecordGoesToTheEndAndIsCountedWhenPosted()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("1"));
        f.AddCard(QStringLiteral("2"));
        t.First();
        // Insert appends the new record at the end whatever the current row is. RecNo becomes 2,
        // but RecordCount counts it only after Post.
        t.Insert();
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(t.RecNo(), 2);
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("3"));
        t.Post();
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(f.CardNos(), QStringList({"1", "2", "3"}));
        QCOMPARE(f.CardNo(), QStringLiteral("3"));

        t.First();
        t.Next();
        t.Insert();
        // Cancel drops the new record and returns to the row that was current before the Insert,
        // here "2".
        t.Cancel();
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(f.CardNo(), QStringLiteral("2"));
    }

    void newRecordGetsDefaultsAndAnUntouchedOneIsDroppedOnMove()
    {
        TCardTableFixture f;
        TScriptedPrompts &prompts = f.Prompts;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("12345678"), QStringLiteral("05"));
        t.Insert();
        QCOMPARE(t.FieldByName(QStringLiteral("UserCode")).AsString(), QStringLiteral("00"));
        QVERIFY(t.FieldByName(QStringLiteral("CardNo")).IsNull());
        // A record with only OnNewRecord's default is not Modified. Moving away drops it silently,
        // with no post and no "must have a value" error.
        QVERIFY(!t.Modified());
        t.First();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(t.RecordCount(), 1);
        QVERIFY(prompts.Messages().isEmpty());
    }

    void changedRecordIsStoredOnMove()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("1"));
        f.AddCard(QStringLiteral("2"));
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("UserCode")).SetAsString(QStringLiteral("07"));
        // Moving off a changed record posts it first, so the cursor reaches row 1 in browse state.
        t.Next();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(t.RecNo(), 1);
        t.First();
        QCOMPARE(t.FieldByName(QStringLiteral("UserCode")).AsString(), QStringLiteral("07"));
    }

    void refusedStoreStopsTheMove()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("1"));
        f.AddCard(QStringLiteral("2"));
        t.Edit();
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("1"));
        // The duplicate check's ESilentAbort comes out of First. The move does not happen, and the
        // edit stays open on row 1 with the refused number.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, t.First());
        QCOMPARE(t.State(), dsEdit);
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(f.CardNo(), QStringLiteral("1"));
        // Cancel restores the number the row had before the edit.
        t.Cancel();
        QCOMPARE(f.CardNo(), QStringLiteral("2"));
    }

    void insertRefusedAtTheLimit()
    {
        TCardTableFixture f;
        TScriptedPrompts &prompts = f.Prompts;
        auto &t = f.Query_Access;
        for (int i = 0; i < 1000; ++i)
            f.AddCard(QString::number(10000000 + i));
        t.MoveTo(500);
        // ShowErrorAbort stops the Insert with ESilentAbort. The table stays in browse on row 500,
        // and no half-made row is added to the view.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, t.Insert());
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(t.RecordCount(), 1000);
        QCOMPARE(t.RecNo(), 500);
        QCOMPARE(t.ViewRowCount(), 1000);
        QCOMPARE(prompts.Errors(), QStringList({"The card count must be less than 1000!"}));
    }

    void failingNewRecordLeavesNoRecord()
    {
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        // An abort in OnNewRecord undoes the Insert itself, so the view gains no empty row.
        t.OnNewRecord = [](TMySimpleADODataset &) { SilentAbort(); };
        t.CreateDataSet();
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, t.Insert());
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(t.ViewRowCount(), 0);
    }

    void cardNumberCutToItsLastEight()
    {
        TCardTableFixture f;
        f.AddCard(QStringLiteral("123456789"));
        QCOMPARE(f.CardNo(), QStringLiteral("23456789"));
    }

    void duplicateRefusedWhileInsertingThenCorrected()
    {
        TCardTableFixture f;
        TScriptedPrompts &prompts = f.Prompts;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("11111111"));
        const int posted = f.AfterPostCount;
        t.Insert();
        // The ninth digit is cut off, leaving "11111111", which matches the existing card.
        // AfterPost does not run for the refused post.
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("011111111"));
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, t.Post());
        QCOMPARE(prompts.Errors(), QStringList({"This card No. already exist!"}));
        QCOMPARE(t.State(), dsInsert);
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(f.CardNo(), QStringLiteral("11111111"));
        QCOMPARE(f.AfterPostCount, posted);
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("22222222"));
        t.Post();
        QCOMPARE(f.CardNos(), QStringList({"11111111", "22222222"}));
        QCOMPARE(f.AfterPostCount, posted + 1);
    }

    void editingKeepsOrChangesTheNumber()
    {
        TCardTableFixture f;
        TScriptedPrompts &prompts = f.Prompts;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("11111111"));
        f.AddCard(QStringLiteral("22222222"));
        // Unchanged number: no duplicate search, although the table holds it.
        t.Edit();
        QCOMPARE(f.FSaveCardNo, QStringLiteral("22222222"));
        t.FieldByName(QStringLiteral("UserCode")).SetAsString(QStringLiteral("09"));
        t.Post();
        QVERIFY(prompts.Errors().isEmpty());
        // The number of another row is refused and the edit stays open.
        t.Edit();
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("11111111"));
        // Another row's number is refused. The edit stays open on row 1, still holding that
        // number, with one error shown.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, t.Post());
        QCOMPARE(t.State(), dsEdit);
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(f.CardNo(), QStringLiteral("11111111"));
        QCOMPARE(prompts.Errors().size(), 1);
    }

    void requiredColumnNullRefusesPost()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        t.Insert();
        // CardNo must have a value. The message uses its display label, and the insert stays open
        // with UserCode still at "00".
        const QString error = ErrorOf([&] { t.Post(); });
        QCOMPARE(error, QStringLiteral("Field [Card No.] must have a value"));
        QCOMPARE(t.State(), dsInsert);
        QCOMPARE(t.RecordCount(), 0);
        QCOMPARE(t.FieldByName(QStringLiteral("UserCode")).AsString(), QStringLiteral("00"));
    }

    void deleteRemovesCurrentAndDropsAnInsert()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        for (const char *c : {"1", "2", "3"})
            f.AddCard(QLatin1String(c));
        t.MoveTo(1);
        // Deleting "2" moves to "3", the row that followed. Deleting "3", the last row, moves to
        // the new last row, "1".
        t.Delete();
        QCOMPARE(f.CardNos(), QStringList({"1", "3"}));
        QCOMPARE(f.CardNo(), QStringLiteral("3"));
        QCOMPARE(f.AfterDeleteCount, 1);
        t.Delete();
        QCOMPARE(f.CardNo(), QStringLiteral("1"));
        t.Insert();
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("9"));
        // A Delete during an insert only drops the unposted record. AfterDeleteCount stays at 2.
        t.Delete();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(f.CardNos(), QStringList({"1"}));
        QCOMPARE(f.AfterDeleteCount, 2);
    }

    void underFindRecord_data()
    {
        // Each row is "code:key". UnderFindRecord returns true only when a row has exactly this
        // code and its Key differs from keyValue; an empty keyField accepts any row with the code.
        QTest::addColumn<QStringList>("rows");  // code:key
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty table") << QStringList() << "1" << "" << "" << false;
        QTest::newRow("no match") << QStringList({"1:a", "2:b"}) << "3" << "" << "" << false;
        QTest::newRow("match without key") << QStringList({"1:a", "2:b"}) << "2" << "" << "" << true;
        QTest::newRow("match, key equal") << QStringList({"1:a", "2:b"}) << "2" << "Key" << "b" << false;
        QTest::newRow("match, key differs") << QStringList({"1:a", "2:b"}) << "2" << "Key" << "a" << true;
        // Only the first row with the code is compared. Its key equals keyValue, so the search
        // fails although the second row's key differs.
        QTest::newRow("only the first match counts") << QStringList({"2:a", "2:b"}) << "2" << "Key" << "a" << false;
        QTest::newRow("case matters") << QStringList({"ab:x"}) << "AB" << "" << "" << false;
        QTest::newRow("whole value only") << QStringList({"1234:x"}) << "123" << "" << "" << false;
        // An eleven-character value cannot match a ten-character column. A value of exactly ten
        // characters can.
        QTest::newRow("longer than the column") << QStringList({"0123456789:x"}) << "01234567890" << "" << "" << false;
        QTest::newRow("as long as the column") << QStringList({"0123456789:x"}) << "0123456789" << "" << "" << true;
    }
    void underFindRecord()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, value);
        QFETCH(QString, keyField);
        QFETCH(QString, keyValue);
        QFETCH(bool, found);
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        t.CreateDataSet();
        for (const QString &row : rows)
            AddRow(t, row.section(QLatin1Char(':'), 0, 0), row.section(QLatin1Char(':'), 1));
        QCOMPARE(t.UnderFindRecord(QStringLiteral("Code"), value, keyField, keyValue), found);
    }

    void underFindRecord2ComparesTheKeyAsNumber()
    {
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        t.CreateDataSet();
        AddRow(t, QStringLiteral("5"), QString(), 7);
        AddRow(t, QStringLiteral("6"), QString());
        // The key is compared as a number. Row "5" has Num 7, so key 7 counts as the same row and
        // key 8 as a different one.
        QVERIFY(!t.UnderFindRecord2(QStringLiteral("Code"), QStringLiteral("5"), QStringLiteral("Num"), 7));
        QVERIFY(t.UnderFindRecord2(QStringLiteral("Code"), QStringLiteral("5"), QStringLiteral("Num"), 8));
        // Row "6" has a null Num, which compares equal to 0, so the search reports no other row.
        QVERIFY(!t.UnderFindRecord2(QStringLiteral("Code"), QStringLiteral("6"), QStringLiteral("Num"), 0));
        QVERIFY(!t.UnderFindRecord2(QStringLiteral("Code"), QStringLiteral("9"), QString(), 0));
    }

    // The before-post hook searches while its own record is open: the search
    // sees the posted values and leaves the edit exactly as it was.
    void underFindRecordWhileEditing()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        for (const char *c : {"11111111", "22222222", "33333333"})
            f.AddCard(QLatin1String(c));
        t.MoveTo(1);
        t.Edit();
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("44444444"));
        const QString cardNo = QStringLiteral("CardNo");
        // The edited row still matches on its posted number "22222222", not on the unposted
        // "44444444".
        QVERIFY(!t.UnderFindRecord(cardNo, QStringLiteral("44444444"), QString(), QString()));
        QVERIFY(t.UnderFindRecord(cardNo, QStringLiteral("22222222"), QString(), QString()));
        QVERIFY(t.UnderFindRecord(cardNo, QStringLiteral("33333333"), QString(), QString()));
        QCOMPARE(t.State(), dsEdit);
        QCOMPARE(t.RecNo(), 1);
        QVERIFY(t.Modified());
        QCOMPARE(f.CardNo(), QStringLiteral("44444444"));
        t.Post();
        QCOMPARE(f.CardNos(), QStringList({"11111111", "44444444", "33333333"}));
    }

    void underFindRecordWhileInserting()
    {
        TCardTableFixture f;
        auto &t = f.Query_Access;
        f.AddCard(QStringLiteral("11111111"));
        t.Insert();
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("55555555"));
        // The unposted number of a new record is invisible to the search, while posted rows are
        // found. The open insert stays at RecNo 1.
        QVERIFY(!t.UnderFindRecord(QStringLiteral("CardNo"), QStringLiteral("55555555"), QString(), QString()));
        QVERIFY(t.UnderFindRecord(QStringLiteral("CardNo"), QStringLiteral("11111111"), QString(), QString()));
        QCOMPARE(t.State(), dsInsert);
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(f.CardNo(), QStringLiteral("55555555"));
    }

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("row");  // -1: not found
        // The rows are A/k/1, B/k/null, CC/null/32 and ABCDEFGHIJ/null/5. Locate matches whole
        // values with case, takes the first hit, and converts text for the integer column.
        QTest::newRow("text") << "Code" << QVariant(QStringLiteral("B")) << 1;
        QTest::newRow("first of two") << "Key" << QVariant(QStringLiteral("k")) << 0;
        QTest::newRow("case matters") << "Code" << QVariant(QStringLiteral("b")) << -1;
        QTest::newRow("no partial match") << "Code" << QVariant(QStringLiteral("C")) << -1;
        QTest::newRow("integer from text") << "Num" << QVariant(QStringLiteral("32")) << 2;
        QTest::newRow("integer") << "Num" << QVariant(1) << 0;
        // An empty string finds the first null Num, which is row 1, "B".
        QTest::newRow("empty text finds null") << "Num" << QVariant(QString()) << 1;
        QTest::newRow("not a number") << "Num" << QVariant(QStringLiteral("x")) << -1;
        QTest::newRow("as long as the column") << "Code" << QVariant(QStringLiteral("ABCDEFGHIJ")) << 3;
        QTest::newRow("longer than the column") << "Code" << QVariant(QStringLiteral("ABCDEFGHIJK")) << -1;
    }
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, row);
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        t.CreateDataSet();
        AddRow(t, QStringLiteral("A"), QStringLiteral("k"), 1);
        AddRow(t, QStringLiteral("B"), QStringLiteral("k"));
        AddRow(t, QStringLiteral("CC"), QString(), 32);
        AddRow(t, QStringLiteral("ABCDEFGHIJ"), QString(), 5);
        // The cursor starts on row 1, so a failed Locate is shown to leave it there.
        t.MoveTo(1);
        QCOMPARE(t.Locate(field, value), row >= 0);
        // A hit moves the cursor to the found row; a miss keeps row 1.
        QCOMPARE(t.RecNo(), row >= 0 ? row : 1);
    }

    void stringFieldAssignment_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("charType");
        QTest::addColumn<bool>("fullInput");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariant>("stored");  // null: stored null
        QTest::addColumn<QString>("error");
        const QVariant null;
        const QString insufficient = QStringLiteral("Field [Label] Insufficient digits or chars");
        const QString illegal = QStringLiteral("Field [Label] Illegal char included");
        // Assigning trims only trailing blanks. "  12  " is stored as "  12", and text that trims
        // to nothing is stored as null.
        QTest::newRow("trailing blanks go, leading stay") << 20 << int(ctNone) << false << "  12  " << QVariant("  12") << "";
        QTest::newRow("blanks store null") << 20 << int(ctNone) << false << "    " << null << "";
        QTest::newRow("empty stores null") << 20 << int(ctNone) << false << "" << null << "";
        // With FullInput, a non-empty value must fill the size after trailing blanks are trimmed.
        // Seven of eight digits, or a leading blank plus seven, fall short. An empty value is
        // allowed and stores null.
        QTest::newRow("full input: seven of eight") << 8 << int(ctDigital) << true << "1234567" << null << insufficient;
        QTest::newRow("full input: empty") << 8 << int(ctDigital) << true << "" << null << "";
        QTest::newRow("full input: eight") << 8 << int(ctDigital) << true << "12345678" << QVariant("12345678") << "";
        QTest::newRow("full input: eight and blanks") << 8 << int(ctNone) << true << "12345678   " << QVariant("12345678") << "";
        QTest::newRow("full input: leading blank counted out") << 8 << int(ctNone) << true << " 1234567" << null << insufficient;
        // The length check comes before the character check, so "12a" reports too few characters
        // rather than an illegal one.
        QTest::newRow("full input checked first") << 8 << int(ctDigital) << true << "12a" << null << insufficient;
        QTest::newRow("digital: letter among digits") << 8 << int(ctDigital) << false << "12a45" << null << illegal;
        // Digital fields accept digits only; even a leading blank is refused.
        QTest::newRow("digital: leading blank") << 8 << int(ctDigital) << false << " 12" << null << illegal;
        QTest::newRow("alpha: letters, dash, underscore") << 20 << int(ctAlpha) << false << "Ab-_yZ" << QVariant("Ab-_yZ") << "";
        QTest::newRow("alpha: digit") << 20 << int(ctAlpha) << false << "ab1" << null << illegal;
        QTest::newRow("digital and alpha") << 20 << int(ctDigitalAndAlpha) << false << "A-1_b9" << QVariant("A-1_b9") << "";
        QTest::newRow("digital and alpha: inner blank") << 20 << int(ctDigitalAndAlpha) << false << "a b" << null << illegal;
        // Letters outside the accepted set are refused by the character types. ctNone keeps them
        // as given.
        QTest::newRow("digital and alpha: wide char") << 20 << int(ctDigitalAndAlpha) << false << "\u00C4\u0100" << null << illegal;
        QTest::newRow("none: wide char") << 20 << int(ctNone) << false << "\u00C4\u0100" << QVariant("\u00C4\u0100") << "";
        // With no character rule, an over-long value is cut to the field size, keeping the first
        // four of six characters.
        QTest::newRow("longer than the size is cut") << 4 << int(ctNone) << false << "123456" << QVariant("1234") << "";
    }
    void stringFieldAssignment()
    {
        QFETCH(int, size);
        QFETCH(int, charType);
        QFETCH(bool, fullInput);
        QFETCH(QString, input);
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        TMySimpleADODataset t;
        TMyStringField &f = t.AddStringField(QStringLiteral("F"), size, QStringLiteral("Label"));
        f.CharType = TFieldCharType(charType);
        f.FullInput = fullInput;
        t.CreateDataSet();
        t.Insert();
        QCOMPARE(ErrorOf([&] { f.SetAsString(input); }), error);
        QCOMPARE(f.Value(), stored);
        if (!error.isEmpty()) {
            // A refusal keeps the previous value.
            const QString previous(size, QLatin1Char(f.CharType == ctAlpha ? 'z' : '7'));
            f.SetAsString(previous);
            QVERIFY(!ErrorOf([&] { f.SetAsString(input); }).isEmpty());
            QCOMPARE(f.AsString(), previous);
        }
    }

    void beforeAssignValueMayChangeTheValue_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("changed") << "ab" << "AB  " << QVariant("AB  ");
        // The handler's value is stored as returned, trailing blanks included. A value that is all
        // blanks after the handler still becomes null.
        QTest::newRow("blanks after the handler store null") << "ab" << "   " << QVariant();
    }
    void beforeAssignValueMayChangeTheValue()
    {
        QFETCH(QString, input);
        QFETCH(QString, replacement);
        QFETCH(QVariant, stored);
        TMySimpleADODataset t;
        TMyStringField &f = t.AddStringField(QStringLiteral("F"), 10);
        QString seen;
        f.BeforeAssignValue = [&](TMyStringField &, QString &value) {
            seen = value;
            value = replacement;
        };
        t.CreateDataSet();
        t.Insert();
        f.SetAsString(input + QStringLiteral("  "));
        // The handler gets the value with its trailing blanks already trimmed.
        QCOMPARE(seen, input);
        QCOMPARE(f.Value(), stored);
    }

    void displayText_data()
    {
        QTest::addColumn<bool>("canVisible");
        QTest::addColumn<QStringList>("displayValues");
        QTest::addColumn<bool>("multiValue");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QStringList oneTwo = {"1=One", "2=Two"};
        // When CanVisible is false, the field shows "****" whatever it holds, even null.
        QTest::newRow("masked") << false << oneTwo << false << "12" << "****";
        QTest::newRow("masked null") << false << QStringList() << false << "" << "****";
        QTest::newRow("plain") << true << QStringList() << false << " 12" << " 12";
        QTest::newRow("mapped") << true << oneTwo << false << "2" << "Two";
        // DisplayValues maps "name=text", matching names without case. A value with no entry shows
        // as empty.
        QTest::newRow("unmapped") << true << oneTwo << false << "3" << "";
        QTest::newRow("multi") << true << oneTwo << true << "1,2" << "One,Two";
        // In multi-value mode the value is split at commas, and blanks around each item are
        // dropped. An unmapped first item leaves nothing, while an unmapped later one leaves an
        // empty item after its comma.
        QTest::newRow("multi, unmapped first") << true << oneTwo << true << "3,2" << "Two";
        QTest::newRow("multi, item blanks") << true << oneTwo << true << "1 ,2" << "One,Two";
        QTest::newRow("multi, unmapped last") << true << oneTwo << true << "1,3" << "One,";
        QTest::newRow("names without case") << true << QStringList({"a=Alpha"}) << false << "A" << "Alpha";
    }
    void displayText()
    {
        QFETCH(bool, canVisible);
        QFETCH(QStringList, displayValues);
        QFETCH(bool, multiValue);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TMySimpleADODataset t;
        TMyStringField &f = t.AddStringField(QStringLiteral("F"), 4);
        f.CanVisible = canVisible;
        f.DisplayValues = displayValues;
        f.MultiValue = multiValue;
        t.CreateDataSet();
        t.Insert();
        f.SetAsString(stored);
        t.Post();
        QCOMPARE(f.DisplayText(), shown);
    }

    void editReadOnlyAllowsOnlyNewRecords()
    {
        TMySimpleADODataset t;
        TMyStringField &f = t.AddStringField(QStringLiteral("F"), 4);
        TMyStringField &plain = t.AddStringField(QStringLiteral("G"), 4);
        f.EditReadOnly = true;
        t.CreateDataSet();
        t.Insert();
        // EditReadOnly lets the field be changed while inserting. Once the row is posted and
        // edited, it is locked. ReadOnly locks a field in every state.
        QVERIFY(f.CanModify());
        t.Post();
        t.Edit();
        QVERIFY(!f.CanModify());
        QVERIFY(plain.CanModify());
        plain.ReadOnly = true;
        QVERIFY(!plain.CanModify());
    }

    void suspendedUpdatesNest()
    {
        TMySimpleADODataset t;
        DeclareSearchTable(t);
        QVERIFY(!t.ControlsDisabled());
        {
            // The guard disables controls for its scope. Inner Disable and Enable calls nest
            // inside it, so the table stays disabled until the guard ends.
            TControlsDisabled outer(t);
            t.DisableControls();
            t.EnableControls();
            QVERIFY(t.ControlsDisabled());
        }
        QVERIFY(!t.ControlsDisabled());
        // An Enable with no Disable to match does not push the count below zero, so the next
        // Disable takes effect.
        t.EnableControls();  // unbalanced: ignored
        t.DisableControls();
        QVERIFY(t.ControlsDisabled());
        t.EnableControls();
    }

};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
