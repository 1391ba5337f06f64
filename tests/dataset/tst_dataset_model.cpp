/*
 * Checks that TDatasetTableModel, a Qt item model over a dataset table, stays consistent with that
 * table and sends cell edits through it. Each test builds a table, either with TCardTableFixture
 * or with a Declare helper plus CreateDataSet, and wraps it in the model together with the shared
 * FPrompts. It then drives either the table or the model and compares rows, cells, flags, emitted
 * signals, the table's State and RecNo, and the errors recorded by FPrompts. init and cleanup run
 * around every test, so each test starts with no recorded prompts and fails if it left an
 * unexpected one.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include "card_table_fixture.h"
#include "common/dataset_model.h"
#include "common/errors.h"
#include "common/scripted_prompts.h"
#include "workspace/card_view.h"
#include "workspace/debug_page.h"
#include "workspace/room_table.h"

// QtTest runs each private slot as a test, calling init before and cleanup after every one;
// data-driven tests get one run per row from their _data slot.
class TestDatasetModel : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // FPrompts is a member shared by all tests, so its record is cleared here to keep one
        // test's prompts out of the next.
        FPrompts.Clear();
    }
    void cleanup()
    {
        // Fails the test if any prompt was raised that it did not expect, listing all of them one
        // per line.
        QVERIFY2(FPrompts.Unexpected().isEmpty(), qPrintable(FPrompts.Unexpected().join('\n')));
    }

    // Every change a table goes through keeps the model consistent.
    void staysAValidModelThroughTableChanges()
    {
        TCardTableFixture f(FPrompts);
        auto &t = f.Query_Access;
        TDatasetTableModel model(t, FPrompts);
        // The tester checks every signal the model emits against the model's structure as the
        // table changes below, and reports breaks as QtTest failures of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        f.AddCard(QStringLiteral("11111111"));
        f.AddCard(QStringLiteral("22222222"));
        t.Insert();
        t.FieldByName(QStringLiteral("CardNo")).SetAsString(QStringLiteral("33333333"));
        t.Post();
        t.Insert();
        t.Cancel();
        t.Insert();
        t.First();  // drops the untouched new record
        t.MoveTo(1);
        t.Edit();
        t.FieldByName(QStringLiteral("UserCode")).SetAsString(QStringLiteral("05"));
        t.Cancel();
        t.Delete();
        t.FieldByName(QStringLiteral("UserCode")).SetDisplayLabel(QStringLiteral("Code"));
        t.FieldByName(QStringLiteral("UserCode")).SetVisible(false);
        t.FieldByName(QStringLiteral("UserCode")).SetVisible(true);
        {
            // The 20 cards and the delete happen while the table's controls are disabled, so the
            // tester also checks how the model catches up when this block ends.
            TControlsDisabled off(t);
            for (int i = 0; i < 20; ++i)
                f.AddCard(QString::number(40000000 + i));
            t.First();
            t.Delete();
        }
        // Close followed by CreateDataSet empties the table, so the final count of 1 shows that
        // only the card added afterwards survives.
        t.Close();
        t.CreateDataSet();
        f.AddCard(QStringLiteral("55555555"));
        QCOMPARE(model.rowCount(), 1);
    }

    void showsPostedRowsThenTheNewOne()
    {
        TCardTableFixture f(FPrompts);
        auto &t = f.Query_Access;
        TDatasetTableModel model(t, FPrompts);
        // Only the listed fields become columns, in this order, so columnCount is 2 below.
        model.SetColumnFields({QStringLiteral("CardNo"), QStringLiteral("UserCode")});
        f.AddCard(QStringLiteral("11111111"), QStringLiteral("03"));
        // With one posted record, the record being inserted shows as a second, last row: an empty
        // CardNo and a UserCode of "00".
        t.Insert();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        // The header shows the field's display label, not its field name.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Card No."));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("11111111"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("03"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("00"));
        QCOMPARE(model.index(1, 0).data().toString(), QString());
        QCOMPARE(Qt::Alignment(model.index(0, 0).data(Qt::TextAlignmentRole).toInt()), Qt::Alignment(Qt::AlignCenter));

        // Changing a display label must emit exactly one headerDataChanged, and the header must
        // show the new label.
        QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
        t.FieldByName(QStringLiteral("CardNo")).SetDisplayLabel(QStringLiteral("Kartennr."));
        QCOMPARE(header.size(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kartennr."));
    }

    void editsThroughPost()
    {
        TCardTableFixture f(FPrompts);
        auto &t = f.Query_Access;
        TDatasetTableModel model(t, FPrompts);
        f.AddCard(QStringLiteral("11111111"));
        f.AddCard(QStringLiteral("22222222"));
        // Baseline, so that exactly one more post can be expected after the edit.
        const int posted = f.AfterPostCount;
        const int cardNo = model.ColumnOfField(QStringLiteral("CardNo"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // setData posts at once, leaving the table in dsBrowse on the same record. The nine-digit
        // input is stored as "23456789", its last eight digits.
        QVERIFY(model.setData(model.index(0, cardNo), QStringLiteral("123456789")));
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(t.RecNo(), 0);
        QCOMPARE(f.AfterPostCount, posted + 1);
        QCOMPARE(f.CardNos(), QStringList({"23456789", "22222222"}));
        QCOMPARE(model.index(0, cardNo).data().toString(), QStringLiteral("23456789"));
        QVERIFY(!changed.isEmpty());

        // The row being inserted is edited in place and stored at the end.
        t.Insert();
        // Row 2 is the inserted record, which comes after the two posted rows; posting it keeps
        // the count at 3.
        QVERIFY(model.setData(model.index(2, cardNo), QStringLiteral("33333333")));
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(f.CardNos(), QStringList({"23456789", "22222222", "33333333"}));
        QVERIFY(FPrompts.Messages().isEmpty());
    }

    // A hook that refuses has told the user; the edit stays open until the
    // user corrects it or drops it.
    void hookRefusalKeepsTheEditOpen()
    {
        TCardTableFixture f(FPrompts);
        auto &t = f.Query_Access;
        TDatasetTableModel model(t, FPrompts);
        f.AddCard(QStringLiteral("11111111"));
        f.AddCard(QStringLiteral("22222222"));
        const int cardNo = model.ColumnOfField(QStringLiteral("CardNo"));

        // Row 1 is given row 0's card number, so a hook refuses. The refusal is shown through
        // FPrompts but leaves LastError empty, unlike a table refusal; the table stays in dsEdit
        // on record 1 and shows the refused value.
        QVERIFY(!model.setData(model.index(1, cardNo), QStringLiteral("11111111")));
        QCOMPARE(FPrompts.Errors(), QStringList({"This card No. already exist!"}));
        QVERIFY(model.LastError().isEmpty());
        QCOMPARE(t.State(), dsEdit);
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(model.index(1, cardNo).data().toString(), QStringLiteral("11111111"));

        // Leaving the row tries to store it again, and is refused again.
        QVERIFY(!model.submit());
        QCOMPARE(FPrompts.Errors().size(), 2);
        QCOMPARE(t.State(), dsEdit);

        // revert cancels the edit, so the cell shows its stored value again.
        model.revert();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(model.index(1, cardNo).data().toString(), QStringLiteral("22222222"));

        // Once refused again, a unique number on the same open edit posts, and the two card
        // numbers differ.
        QVERIFY(!model.setData(model.index(1, cardNo), QStringLiteral("11111111")));
        QVERIFY(model.setData(model.index(1, cardNo), QStringLiteral("44444444")));
        QCOMPARE(f.CardNos(), QStringList({"11111111", "44444444"}));
    }

    // Editing another row first stores the open one, whose hook may refuse.
    void refusedOpenRowBlocksEditingAnother()
    {
        TCardTableFixture f(FPrompts);
        auto &t = f.Query_Access;
        TDatasetTableModel model(t, FPrompts);
        f.AddCard(QStringLiteral("11111111"));
        f.AddCard(QStringLiteral("22222222"));
        const int cardNo = model.ColumnOfField(QStringLiteral("CardNo"));
        const int userCode = model.ColumnOfField(QStringLiteral("UserCode"));
        QVERIFY(!model.setData(model.index(1, cardNo), QStringLiteral("11111111")));
        // Before row 0 can be edited, the open row 1 is posted; the hook refuses it, so setData
        // fails, the table stays on record 1, and row 0 keeps "00".
        QVERIFY(!model.setData(model.index(0, userCode), QStringLiteral("07")));
        QCOMPARE(t.State(), dsEdit);
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(model.index(0, userCode).data().toString(), QStringLiteral("00"));
    }

    void tableRefusalIsShown_data()
    {
        // Each row names a field, the value to write into it, and the exact message the table's
        // own checks give for that value.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("illegal char") << "Digits" << QVariant(QStringLiteral("12a")) << "Field [Digits] Illegal char included";
        QTest::newRow("not a number") << "Number" << QVariant(QStringLiteral("x1")) << "'x1' is not a valid integer value for field [Number]";
        QTest::newRow("required left empty") << "Digits" << QVariant(QString()) << "Field [Digits] must have a value";
    }
    void tableRefusalIsShown()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        // A table with a required, eight-character, digits-only field and an integer field,
        // holding one posted record ("1", 5).
        TMySimpleADODataset t;
        TMyStringField &digits = t.AddStringField(QStringLiteral("Digits"), 8);
        digits.CharType = ctDigital;
        digits.Required = true;
        t.AddField(QStringLiteral("Number"), ftInteger);
        t.CreateDataSet();
        t.Insert();
        digits.SetAsString(QStringLiteral("1"));
        t.FieldByName(QStringLiteral("Number")).SetAsInteger(5);
        t.Post();
        TDatasetTableModel model(t, FPrompts);
        const QModelIndex cell = model.index(0, model.ColumnOfField(field));
        const QString before = cell.data().toString();
        // A table refusal is both stored in LastError and shown through FPrompts, and the edit
        // stays open.
        QVERIFY(!model.setData(cell, value));
        QCOMPARE(model.LastError(), error);
        QCOMPARE(FPrompts.Errors(), QStringList({error}));
        QCOMPARE(t.State(), dsEdit);
        // A required field left empty shows the empty value it was given; the other refused values
        // leave the cell showing its earlier text.
        if (error.contains(QLatin1String("must have")))
            QCOMPARE(cell.data().toString(), QString());
        else
            QCOMPARE(cell.data().toString(), before);
    }

    void whatCanBeEdited()
    {
        TMySimpleADODataset room;
        DeclareRoomTable(room);
        room.CreateDataSet();
        room.Insert();
        room.FieldByName(QStringLiteral("RoomAddr")).SetAsString(QStringLiteral("01"));
        room.Post();
        TDatasetTableModel roomModel(room, FPrompts);
        // Column 0 of the room table, RoomAddr, is not editable, while column 1 is.
        QVERIFY(!(roomModel.flags(roomModel.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(roomModel.flags(roomModel.index(0, 1)) & Qt::ItemIsEditable);
        // Writing to a column that is not editable fails and leaves the field unchanged.
        QVERIFY(!roomModel.setData(roomModel.index(0, 0), QStringLiteral("02")));
        QCOMPARE(room.FieldByName(QStringLiteral("RoomAddr")).AsString(), QStringLiteral("01"));
        // SetReadOnly removes editability from columns that were editable before.
        roomModel.SetReadOnly(true);
        QVERIFY(!(roomModel.flags(roomModel.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!roomModel.setData(roomModel.index(0, 1), QStringLiteral("100")));

        TMySimpleADODataset t;
        // EditReadOnly blocks editing of posted records only: row 0 is locked, while the inserted
        // row 1 can still be edited.
        t.AddStringField(QStringLiteral("Fixed"), 4).EditReadOnly = true;
        t.CreateDataSet();
        t.Insert();
        t.Fields(0).SetAsString(QStringLiteral("a"));
        t.Post();
        t.Insert();
        TDatasetTableModel model(t, FPrompts);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("b")));
        QCOMPARE(t.RecordCount(), 2);
        // After the first setData posts row 1, it is a stored record, so a second write is
        // refused.
        QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("c")));
    }

    void tickBoxStoresAtOnce()
    {
        TMySimpleADODataset t;
        DeclareCardViewTable(t);
        t.CreateDataSet();
        for (const char *c : {"11111111", "22222222"}) {
            t.Insert();
            t.FieldByName(QStringLiteral("CardNo")).SetAsString(QLatin1String(c));
            t.FieldByName(QStringLiteral("Selected")).SetAsBoolean(false);
            t.Post();
        }
        TDatasetTableModel model(t, FPrompts);
        // Selected becomes column 0, which makes it the tick column.
        model.SetColumnFields({QStringLiteral("Selected"), QStringLiteral("CardNo"), QStringLiteral("UserCode")});
        const QModelIndex tick = model.index(1, 0);
        // The tick cell can be checked, while CardNo cannot be edited in this table.
        QVERIFY(model.flags(tick) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsEditable));
        QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A CheckStateRole write posts straight away, so the table is back in dsBrowse.
        QVERIFY(model.setData(tick, int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Reading the record itself confirms that the tick reached the stored field.
        t.MoveTo(1);
        QVERIFY(t.FieldByName(QStringLiteral("Selected")).AsBoolean());

        // Hiding a field removes its column, and the columns after it shift left, so CardNo
        // becomes column 0.
        t.FieldByName(QStringLiteral("Selected")).SetVisible(false);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.FieldOfColumn(0)->FieldName(), QStringLiteral("CardNo"));
    }

    // Bulk fills redraw once: nothing is signalled until the last resume.
    void suspendedUpdatesResetOnce()
    {
        TMySimpleADODataset t;
        DeclareDebugTable(t);
        t.CreateDataSet();
        for (int a = 1; a <= 3; ++a) {
            t.Insert();
            t.FieldByName(QStringLiteral("Address")).SetAsString(QString::number(a));
            t.Post();
        }
        TDatasetTableModel model(t, FPrompts);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Disabled twice, so controls come back only after two EnableControls calls.
        t.DisableControls();
        t.DisableControls();
        t.Close();
        t.CreateDataSet();
        t.Insert();
        t.FieldByName(QStringLiteral("Address")).SetAsString(QStringLiteral("9"));
        t.FieldByName(QStringLiteral("WorkVoltage")).SetAsFloat(12.5);
        t.Post();
        // While suspended, the model still reports its old three rows but reads cells from the
        // current table: row 0 shows "9", and row 2, which has no record, gives an invalid value.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("9"));
        QVERIFY(!model.index(2, 0).data().isValid());
        // The first resume is only the inner one, so nothing is signalled yet.
        t.EnableControls();
        QCOMPARE(reset.size(), 0);
        t.EnableControls();
        // The last resume gives a single reset and no row or cell signals; the model then shows
        // the one new record.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size() + removed.size() + changed.size(), 0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, model.ColumnOfField(QStringLiteral("WorkVoltage"))).data().toString(), QStringLiteral("12.5"));
    }

    // A bulk fill that only adds rows at the end reaches the view as one
    // insertion, so a long grid keeps its place and a filter over it looks
    // at the new rows alone; any other change resets the view once.
    void suspendedAppendsInsertOnce_data()
    {
        // rows is the expected row count after the block, and reset says whether one model reset
        // is expected instead of an insertion.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reset");
        QTest::newRow("rows added") << "append" << 7 << false;
        // Example: 2 + 5 = 7 rows, a cancelled insert adds none, deleting index 4 (address 5) and
        // then index 5 (address 7) leaves 5 rows, all changes at the end.
        QTest::newRow("rows added, one dropped, one deleted") << "append-drop" << 5 << false;
        QTest::newRow("nothing") << "none" << 2 << false;
        QTest::newRow("a shown row changed") << "edit-old" << 7 << true;
        QTest::newRow("a shown row deleted") << "delete-old" << 6 << true;
        QTest::newRow("a column hidden") << "hide" << 7 << true;
        QTest::newRow("view made meanwhile") << "late-view" << 7 << true;
    }
    void suspendedAppendsInsertOnce()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        QFETCH(bool, reset);
        TMySimpleADODataset t;
        DeclareDebugTable(t);
        t.CreateDataSet();
        auto add = [&t](int Address) {
            t.Insert();
            t.FieldByName(QStringLiteral("Address")).SetAsString(QString::number(Address));
            t.Post();
        };
        add(1);
        add(2);
        std::unique_ptr<TDatasetTableModel> model;
        std::unique_ptr<QAbstractItemModelTester> tester;
        std::unique_ptr<QSignalSpy> inserted, resets;
        // Builds the model, tester and spies together, so the model can be created inside the
        // frozen block for late-view.
        auto watch = [&] {
            model = std::make_unique<TDatasetTableModel>(t, FPrompts);
            tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                                 QAbstractItemModelTester::FailureReportingMode::QtTest);
            inserted = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsInserted);
            resets = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::modelReset);
        };
        if (change != QLatin1String("late-view"))
            watch();
        {
            TControlsDisabled frozen(t);
            // A model made while controls are already disabled is expected to reset once rather
            // than insert.
            if (change == QLatin1String("late-view"))
                watch();
            if (change != QLatin1String("none")) {
                for (int a = 3; a <= 7; ++a)
                    add(a);
            }
            if (change == QLatin1String("append-drop")) {
                t.Insert();
                t.Cancel();
                t.MoveTo(4);
                t.Delete();
                t.MoveTo(5);
                t.Delete();
            } else if (change == QLatin1String("edit-old")) {
                t.MoveTo(0);
                t.Edit();
                t.FieldByName(QStringLiteral("Address")).SetAsString(QStringLiteral("9"));
                t.Post();
            } else if (change == QLatin1String("delete-old")) {
                t.MoveTo(1);
                t.Delete();
            } else if (change == QLatin1String("hide")) {
                t.FieldByName(QStringLiteral("RoomNo")).SetVisible(false);
            }
            // Nothing may reach the view while the table stays frozen.
            QCOMPARE(inserted->size() + resets->size(), 0);
        }
        QCOMPARE(model->rowCount(), rows);
        QCOMPARE(resets->size(), reset ? 1 : 0);
        if (!reset && rows > 2) {
            QCOMPARE(inserted->size(), 1);
            // rowsInserted carries parent, first and last: first is 2 because two rows existed,
            // and last is rows - 1, e.g. 2..6 for append.
            QCOMPARE(inserted->at(0).at(1).toInt(), 2);
            QCOMPARE(inserted->at(0).at(2).toInt(), rows - 1);
        } else if (!reset) {
            QCOMPARE(inserted->size(), 0);
        }
        // Every row's text must match the field's text for the table's own view value at that row.
        for (int row = 0; row < rows; ++row)
            QCOMPARE(model->index(row, 0).data().toString(), t.FieldByName(QStringLiteral("Address")).TextOf(t.ViewValue(row, 0)));
    }

    void outlivesItsTable()
    {
        auto t = std::make_unique<TMySimpleADODataset>();
        DeclareDebugTable(*t);
        t->CreateDataSet();
        t->Insert();
        t->Post();
        TDatasetTableModel model(*t, FPrompts);
        QCOMPARE(model.rowCount(), 1);
        // Destroying the table while the model lives must leave the model empty: no rows, no
        // columns and invalid data.
        t.reset();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        QVERIFY(!model.index(0, 0).data().isValid());
    }

private:
    // Given to every fixture and model; records the errors and messages shown and flags any prompt
    // the test did not expect.
    TScriptedPrompts FPrompts;
};

// Runs the tests with a non-GUI application object; the moc include that follows is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_GUILESS_MAIN(TestDatasetModel)
#include "tst_dataset_model.moc"
