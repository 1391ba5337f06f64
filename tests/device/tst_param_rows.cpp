// Every field of the Parameter and Advance pages, one row each, through the
// device file and through the door station: a field that the file or a
// command leaves out, or that lands in another's place, fails under the
// name of its control.
#include <QTemporaryDir>
#include <QtTest>

#include "common/ansi_text.h"
#include "device/device_data.h"
#include "device/param_fields.h"
#include "support/param_rows.h"
#include "support/station_rows.h"

namespace {

void AddRowData()
{
    QTest::addColumn<int>("Index");
    ForEachParamRow([](const auto &Row, int Index) { QTest::newRow(Row.Name()) << Index; });
}

template <class TCheck>
void CheckRow(int Index, TCheck Check)
{
    ForEachParamRow([&](const auto &Row, int I) {
        if (I == Index)
            Check(Row);
    });
}

} // namespace

class TestParamRows : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetAnsiCodePage("WINDOWS-1252");
    }

    // The file carries every field a user edits but the door station's own
    // (kept on Restore To Default: the unlock codes, the input mode, the
    // room table mode); loading leaves the others as the loading record
    // has them.
    void deviceFile_data() { AddRowData(); }
    void deviceFile()
    {
        QFETCH(int, Index);
        TDevice_VZR40 saved;
        SetDistinctValues(saved);
        const QString path = FDir.filePath(QStringLiteral("rows.ddx"));
        saved.SaveToFile(path);
        TDevice_VZR40 loaded;
        loaded.LoadFromFile(path);
        const TDevice_VZR40 fresh;
        CheckRow(Index, [&](const auto &Row) {
            const bool carried = !Row.ShownOnly() && !Row.Has(KeptOnRestore);
            QCOMPARE(FieldText(loaded, Row), FieldText(carried ? saved : fresh, Row));
        });
    }

    // What the writing commands carry comes back in the door station's
    // replies; a field shown only is never written and keeps the door
    // station's value.
    void doorStation_data() { AddRowData(); }
    void doorStation()
    {
        QFETCH(int, Index);
        TSimState state;
        TDevice_VZR40 before;
        QVERIFY(ReadParamGroups(state, before));
        TDevice_VZR40 sent;
        SetDistinctValues(sent);
        QVERIFY(WriteParams(state, sent));
        QVERIFY(WriteAdvParams(state, sent));
        TDevice_VZR40 read;
        QVERIFY(ReadParamGroups(state, read));
        CheckRow(Index, [&](const auto &Row) {
            QCOMPARE(FieldText(read, Row), FieldText(Row.ShownOnly() ? before : sent, Row));
        });
    }
};

QTEST_GUILESS_MAIN(TestParamRows)
#include "tst_param_rows.moc"
