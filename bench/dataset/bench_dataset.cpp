// Filling, searching and emptying the in-memory tables at the sizes the
// program meets (1000 cards) and far beyond (a long trace).
#include <cstdio>
#include <functional>

#include <QElapsedTimer>
#include <QFile>
#include <QTime>

#include "common/dataset_model.h"
#include "common/scripted_prompts.h"
#include "common/prompts.h"
#include "common/my_simple_dataset.h"
#include "workspace/card_file_page.h"
#include "workspace/trace_page.h"

namespace {

// Runs the work once and returns its wall time in milliseconds, taken from the nanosecond count;
// there is no repetition or median, so each figure is a single sample.
double Ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Reads the second field of /proc/self/statm (resident pages) and multiplies by 4, i.e. counts 4
// kB pages; returns -1 when the file cannot be opened or has fewer than two fields.
long ResidentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : -1;
}

// The seven fields are looked up once before the loop, so each row costs only Insert, the field
// sets and Post.
void FillTrace(TMySimpleADODataset &t, int rows)
{
    TField &no = t.FieldByName(QStringLiteral("No"));
    TField &time = t.FieldByName(QStringLiteral("TraceTime"));
    TField &succ = t.FieldByName(QStringLiteral("TransSucc"));
    TField &src = t.FieldByName(QStringLiteral("SrcAddr"));
    TField &dest = t.FieldByName(QStringLiteral("DestAddr"));
    TField &code = t.FieldByName(QStringLiteral("TransCode"));
    TField &data = t.FieldByName(QStringLiteral("TransData"));
    const QString payload = QStringLiteral("30 31 32 33 34 35 36 37 38 39");
    for (int i = 0; i < rows; ++i) {
        t.Insert();
        // The number comes from the record count at the moment of the insert, so rows are numbered
        // in insertion order.
        no.SetAsInteger(t.RecordCount() + 1);
        time.SetAsTime(QTime(12, 0).addMSecs(i));
        succ.SetAsString(QStringLiteral("Success"));
        src.SetAsString(QStringLiteral("00"));
        // Destination addresses cycle through 1..32: i = 0 gives 1, i = 31 gives 32, i = 32 gives
        // 1 again.
        dest.SetAsString(QString::number(i % 32 + 1));
        code.SetAsString(QStringLiteral("95"));
        data.SetAsString(payload);
        t.Post();
    }
}

// The card list with the duplicate check its owner installs before a post.
void InstallCardRules(TMySimpleADODataset &t)
{
    // Refuses a new record once 1000 are held; the fill below inserts exactly 1000, so none is
    // refused.
    t.BeforeInsert = [](TMySimpleADODataset &ds) {
        if (ds.RecordCount() >= 1000)
            SilentAbort();
    };
    t.OnNewRecord = [](TMySimpleADODataset &ds) { ds.FieldByName(QStringLiteral("UserCode")).SetAsString(QStringLiteral("00")); };
    t.BeforePost = [](TMySimpleADODataset &ds) {
        // Searches for the card number about to be posted and aborts the post on a match, so a
        // duplicate card number is never stored.
        if (ds.UnderFindRecord(QStringLiteral("CardNo"), ds.FieldByName(QStringLiteral("CardNo")).AsString(), QString(), QString()))
            SilentAbort();
    };
}

}  // namespace

int main()
{
    const int traceRows = 100000;
    TScriptedPrompts prompts;
    {
        TMySimpleADODataset t;
        DeclareTraceTable(t);
        t.CreateDataSet();
        // Taken after CreateDataSet, so the printed difference counts only the rows added by the
        // fill.
        const long before = ResidentKb();
        const double ms = Ms([&] { FillTrace(t, traceRows); });
        std::printf("trace fill, %d rows, no view:        %8.1f ms  (%.2f us/row, ~%ld kB resident)\n",
                    traceRows, ms, ms * 1000 / traceRows, ResidentKb() - before);
        // The Locate result is discarded; the time is printed whether or not a row matched
        // traceRows + 1.
        std::printf("trace Locate of the last row:         %8.3f ms\n",
                    Ms([&] { t.Locate(QStringLiteral("No"), traceRows + 1); }));
    }
    {
        TMySimpleADODataset t;
        DeclareTraceTable(t);
        t.CreateDataSet();
        // The model is bound before the fill, so every insert and post passes through its
        // notifications.
        TDatasetTableModel model(t, prompts);
        const double ms = Ms([&] { FillTrace(t, traceRows); });
        std::printf("trace fill, %d rows, model bound:    %8.1f ms\n", traceRows, ms);
        // Close and CreateDataSet empty the table, so the suspended fill starts from zero rows
        // like the bound one.
        t.Close();
        t.CreateDataSet();
        const double suspended = Ms([&] {
            // The suspension lasts only for the lambda's scope; the rowCount printed afterwards is
            // the model's state once controls are enabled again.
            TControlsDisabled off(t);
            FillTrace(t, traceRows);
        });
        std::printf("trace fill, %d rows, model suspended:%8.1f ms  (rows shown: %d)\n",
                    traceRows, suspended, model.rowCount());
    }
    {
        TMySimpleADODataset t;
        DeclareAccessTable(t);
        InstallCardRules(t);
        t.CreateDataSet();
        TField &cardNo = t.FieldByName(QStringLiteral("CardNo"));
        const double fill = Ms([&] {
            for (int i = 0; i < 1000; ++i) {
                t.Insert();
                // Numbers spaced by 7 are all distinct, so the duplicate check never aborts one of
                // these posts.
                cardNo.SetAsString(QString::number(10000000 + i * 7));
                t.Post();
            }
        });
        std::printf("1000 cards inserted with duplicate check: %8.2f ms\n", fill);
        bool all = true;
        const double locate = Ms([&] {
            for (int i = 0; i < 1000; ++i)
                all = t.Locate(QStringLiteral("CardNo"), QString::number(10000000 + i * 7)) && all;
        });
        // The same total is printed twice: over 1000 searches, total milliseconds equal
        // microseconds each, e.g. 2.5 ms total is 2.5 us per Locate.
        std::printf("1000 Locate over 1000 cards:              %8.2f ms  (%.2f us each, all found: %s)\n",
                    locate, locate, all ? "yes" : "no");
        // Puts record 500 into edit state so UnderFindRecord is timed while a record is being
        // edited; Cancel below discards the edit.
        t.MoveTo(500);
        t.Edit();
        const double under = Ms([&] {
            for (int i = 0; i < 1000; ++i)
                t.UnderFindRecord(QStringLiteral("CardNo"), QString::number(10000000 + i * 7), QString(), QString());
        });
        t.Cancel();
        std::printf("1000 UnderFindRecord while editing:       %8.2f ms  (%.2f us each)\n", under, under);
        // Bound only now, so the inserts and searches above ran with no view.
        TDatasetTableModel model(t, prompts);
        const double clear = Ms([&] {
            TControlsDisabled off(t);
            // Deletes the first record until none remain.
            while (!t.IsEmpty()) {
                t.First();
                t.Delete();
            }
        });
        std::printf("Clear All of 1000 cards, model suspended: %8.2f ms\n", clear);
    }
    return 0;
}
