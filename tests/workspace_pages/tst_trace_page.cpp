// The Trace page against the simulator: start and stop, the table the timer
// fills from the trace queue, clearing, and the exported text.
#include <QtTest>

#include <deque>

#include "common/errors.h"
#include "protocol/frame_codec.h"
#include "l10n/language_str.h"
#include "support/sim_workspace.h"
#include "support/test_util.h"
#include "workspace/text_export.h"
#include "workspace/trace_page.h"

namespace {

// Trace records waiting in the queue, handed over all at once.
class TQueuedLink : public TDeviceLink {
public:
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> Queue;

    // Records from source 1, 2, ...: the source tells a row's record.
    void Add(int Count)
    {
        for (int i = 0; i < Count; ++i) {
            const int src = ++FCount;
            QByteArray data("00");
            data += char(((src / 10) % 10) << 4 | src % 10);
            data += QByteArray::fromHex("0095");
            Queue.push_back(ReplyAs<TDeviceCmd_91_R>(FrameToReplyCmd(PackFrameBytes(0x91, data))));
        }
    }

    bool DeviceLinked() const override { return true; }
    void Execute(const TBaseDeviceCmd &, TCmdExecuteResult &Result) override { Result.ExecuteSucc = true; }
    void SetDetectDev(bool) override {}
    void SetTracing(bool) override {}
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override { return std::move(Queue); }
    void ClearTraceRecords() override { Queue.clear(); }

private:
    int FCount = 0;
};

} // namespace

class TestTracePage : public QObject {
    Q_OBJECT

    TSimWorkspace W;
    QTemporaryDir FDir;
    std::unique_ptr<TTracePage> FPage;

    QStringList Column(const char *Field) { return ColumnTexts(FPage->Query_Trace, Field); }

    // Sends Count trace records and ticks until the table holds Rows rows.
    bool Traced(int Count, int Rows)
    {
        W.Sim->SendTrace(Count);
        return WaitUntil([&] {
            FPage->TraceTimerTimer();
            return FPage->Query_Trace.RecordCount() >= Rows;
        }, 10000) && FPage->Query_Trace.RecordCount() == Rows;
    }

    void Start()
    {
        FPage->Btn_StartTraceClick();
        QVERIFY(W.Fixture.Thread().Tracing());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(W.Start());
    }

    void init()
    {
        QVERIFY(W.Reset());
        FPage = std::make_unique<TTracePage>(W.Context);
        FPage->SetView(W.View);
    }

    void cleanup()
    {
        W.Fixture.Thread().SetTracing(false);
    }

    void startWithoutDevice()
    {
        W.Link.Linked = false;
        FPage->Btn_StartTraceClick();
        QVERIFY(W.Codes().isEmpty());
        QVERIFY(W.Link.TracingCalls.isEmpty());
        QVERIFY(FPage->StartTraceEnabled());
        QVERIFY(!W.View.TraceRunning);
    }

    // Records become rows numbered from 1 in queue order; a record whose
    // success code is not "0" shows "Test".
    void traceRows()
    {
        Start();
        QCOMPARE(W.Codes(), CodeList({0x90}));
        QVERIFY(W.View.TraceRunning && W.View.TraceTimer);
        QVERIFY(FPage->StopTraceEnabled());
        QVERIFY(Traced(6, 6));
        QCOMPARE(Column("No"), (QStringList {"1", "2", "3", "4", "5", "6"}));
        // The simulator marks every fourth transfer as failed; these are its
        // first six.
        QCOMPARE(Column("TransSucc"), (QStringList {Txt::APP_Succ, Txt::APP_Succ, Txt::APP_Succ, Txt::APP_Test,
                                                    Txt::APP_Succ, Txt::APP_Succ}));
        QCOMPARE(Column("SrcAddr").first(), QStringLiteral("01"));
        QCOMPARE(Column("TransCode").first(), QStringLiteral("95"));
        QVERIFY(!Column("TraceTime").first().isEmpty());

        // Clear while tracing: the trace goes on, numbered from 1 again.
        FPage->Btn_ClearTraceClick();
        QCOMPARE(FPage->Query_Trace.RecordCount(), 0);
        QVERIFY(Traced(2, 2));
        QCOMPARE(Column("No"), (QStringList {"1", "2"}));

        FPage->Btn_StopTraceClick();
        QCOMPARE(W.Codes(), CodeList({0x90, 0x92}));
        QVERIFY(!W.Fixture.Thread().Tracing());
        QVERIFY(FPage->StartTraceEnabled());
        QVERIFY(!W.View.TraceRunning && !W.View.TraceTimer);
        QVERIFY(W.Prompts.Messages().isEmpty());
        QCOMPARE(FPage->Query_Trace.RecordCount(), 2);
    }

    // A stop the door station does not take: recording and the timer are off,
    // Stop stays enabled to try again.
    void failedStop()
    {
        Start();
        W.Link.FailAt = W.Link.Executed + 1;
        FPage->Btn_StopTraceClick();
        QCOMPARE(W.Prompts.Infos(), QStringList {Txt::APP_StopTraceAgain});
        QVERIFY(FPage->StopTraceEnabled());
        QVERIFY(W.View.TraceRunning);
        QVERIFY(!W.View.TraceTimer);
        QVERIFY(!W.Fixture.Thread().Tracing());
        QCOMPARE(W.Link.TracingCalls, (QList<bool> {true, false}));

        FPage->Btn_StopTraceClick();
        QVERIFY(!FPage->StopTraceEnabled());
        QVERIFY(!W.View.TraceRunning);
        QCOMPARE(W.Codes(), CodeList({0x90, 0x92}));
    }

    // Export of n rows writes the caption line and n lines, CR LF each.
    void exportTrace()
    {
        FPage->Btn_ExportTraceClick();
        QVERIFY(W.Prompts.Events().empty());
        QVERIFY(!FPage->ExportTraceTo(FDir.filePath(QStringLiteral("empty.txt"))));
        QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("empty.txt"))));

        Start();
        QVERIFY(Traced(5, 5));
        const QString path = FDir.filePath(QStringLiteral("trace.txt"));
        W.Prompts.AnswerSaveFile(path);
        FPage->Btn_ExportTraceClick();
        QCOMPARE(W.Prompts.LastDialog.Title, QStringLiteral("Export Trace"));
        QCOMPARE(W.Prompts.LastDialog.Filter, QStringLiteral("Text File|*.TXT"));

        const QByteArray bytes = ReadBytes(path);
        const QList<QByteArray> lines = CrLfLines(bytes);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QByteArray("No.\tTime\tTransfer Statu\tSource Address\tDestination Address\tCommand Code\tCommand Data"));
        const QList<QByteArray> fourth = lines[4].split('\t');
        QCOMPARE(fourth.size(), 7);
        QCOMPARE(fourth[0], QByteArray("4"));
        QVERIFY2(QTime::fromString(QString::fromLatin1(fourth[1]), QStringLiteral("hh:mm:ss")).isValid(), fourth[1].constData());
        QCOMPARE(fourth[2], Column("TransSucc")[3].toLatin1());
        QCOMPARE(fourth[3], Column("SrcAddr")[3].toLatin1());
        QCOMPARE(fourth[6], Column("TransData")[3].toLatin1());

        // Cancelled: the file stays as it was.
        W.Prompts.AnswerSaveFile(std::nullopt);
        QVERIFY(Traced(1, 6));
        FPage->Btn_ExportTraceClick();
        QCOMPARE(ReadBytes(path), bytes);
    }

    // The user's long time format, with seconds and without the time zone.
    void exportTimeFormat_data()
    {
        QTest::addColumn<QString>("longFormat");
        QTest::addColumn<QString>("exported");
        QTest::newRow("zone after") << "HH:mm:ss t" << "HH:mm:ss";
        QTest::newRow("twelve hours") << "h:mm:ss AP t" << "h:mm:ss AP";
        QTest::newRow("zone in front") << "t h:mm:ss" << "h:mm:ss";
        QTest::newRow("zone in front, no blank") << "tAPh:mm:ss" << "APh:mm:ss";
        QTest::newRow("long zone name") << "HH:mm:ss tttt" << "HH:mm:ss";
        QTest::newRow("zone between") << "h:mm:ss t AP" << "h:mm:ss AP";
        QTest::newRow("quoted text kept") << "HH 'h' mm 'min' ss 's' t" << "HH 'h' mm 'min' ss 's'";
        QTest::newRow("quoted t kept") << "HH:mm:ss 'at' t" << "HH:mm:ss 'at'";
        QTest::newRow("quote in quoted text") << "HH:mm:ss 'o''t' t" << "HH:mm:ss 'o''t'";
        QTest::newRow("seconds added") << "h:mm AP" << "h:mm:ss AP";
        QTest::newRow("seconds added with its separator") << "H.mm" << "H.mm.ss";
        QTest::newRow("without zone or change") << "HH:mm:ss" << "HH:mm:ss";
        QTest::newRow("no minutes") << "t" << "HH:mm:ss";
    }
    void exportTimeFormat()
    {
        QFETCH(QString, longFormat);
        QFETCH(QString, exported);
        QCOMPARE(ExportTimeFormat(longFormat), exported);
    }

    // The exported time is written as the user's locale writes it.
    void exportTimeFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("C") << "C" << "HH:mm:ss";
        QTest::newRow("German") << "de_DE" << "HH:mm:ss";
        QTest::newRow("English (United States)") << "en_US" << "h:mm:ss AP";
    }
    void exportTimeFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        Start();
        QVERIFY(Traced(1, 1));
        const QTime time = FPage->Query_Trace.FieldByName(QStringLiteral("TraceTime")).AsTime();
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const QList<QStringList> lines = FPage->TraceExportLines();
        QLocale::setDefault(saved);
        QCOMPARE(lines.at(1).at(1), QLocale(locale).toString(time, format));
    }

    // The date and time a report names: the start on an empty table, kept
    // by a second start that adds to its rows, taken again by a clear while
    // tracing, gone after a clear while stopped.
    void runTime()
    {
        QVERIFY(!FPage->RunTime().isValid());
        const QDateTime before = QDateTime::currentDateTime();
        Start();
        const QDateTime started = FPage->RunTime();
        QVERIFY(started >= before && started <= QDateTime::currentDateTime());
        QVERIFY(Traced(1, 1));
        FPage->Btn_StopTraceClick();
        Start();
        QCOMPARE(FPage->RunTime(), started);
        FPage->Btn_ClearTraceClick();
        QVERIFY(FPage->RunTime() >= started);
        FPage->Btn_StopTraceClick();
        FPage->Btn_ClearTraceClick();
        QVERIFY(!FPage->RunTime().isValid());
    }

    // Rows whose source, destination or code hold the text, in any case;
    // the status and the data do not count.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("no text") << "" << QList<int> {1, 2, 3, 4};
        QTest::newRow("blanks") << "   " << QList<int> {1, 2, 3, 4};
        QTest::newRow("destination in lower case") << "1a" << QList<int> {1};
        QTest::newRow("code in lower case") << "c4" << QList<int> {2};
        QTest::newRow("code with blanks around, not the data") << " 95 " << QList<int> {1};
        QTest::newRow("source or destination") << "01" << QList<int> {1, 4};
        QTest::newRow("part of an address") << "1" << QList<int> {1, 4};
        QTest::newRow("status") << "Success" << QList<int> {};
    }
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, shown);
        TMySimpleADODataset table;
        DeclareTraceTable(table);
        table.CreateDataSet();
        const QStringList rows[] = {{"01", "1A", "95", ""}, {"2B", "00", "C4", "0102"}, {"", "", "", ""}, {"1F", "01", "31", "95"}};
        for (const QStringList &r : rows) {
            table.Insert();
            table.FieldByName(QStringLiteral("TransSucc")).SetAsString(Txt::APP_Succ);
            table.FieldByName(QStringLiteral("SrcAddr")).SetAsString(r[0]);
            table.FieldByName(QStringLiteral("DestAddr")).SetAsString(r[1]);
            table.FieldByName(QStringLiteral("TransCode")).SetAsString(r[2]);
            table.FieldByName(QStringLiteral("TransData")).SetAsString(r[3]);
            table.Post();
        }
        const TTraceFilter filter(text);
        QList<int> matched;
        for (int row = 0; row < table.RecordCount(); ++row)
            if (filter.Matches(table, row))
                matched << row + 1;
        QCOMPARE(matched, shown);
    }

    // The name beside a code: two hexadecimal digits of a named command.
    void transCodeName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("online check") << "95" << "Online check";
        QTest::newRow("lower case") << "c4" << "Write cards";
        QTest::newRow("registered, use unknown") << "38" << "";
        QTest::newRow("not registered") << "FF" << "";
        QTest::newRow("empty, a short record") << "" << "";
        QTest::newRow("one digit") << "9" << "";
        QTest::newRow("three digits") << "095" << "";
        QTest::newRow("not hexadecimal") << "G1" << "";
    }
    void transCodeName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(TransCodeName(code), name);
    }

    // A burst of records goes into the table a slice at a time, in queue
    // order with records that come meanwhile, until none wait; Clear drops
    // those still waiting.
    void burstInSlices()
    {
        TQueuedLink link;
        TWorkspaceContext context {link, W.Device, W.Prompts};
        TTracePage page(context);
        page.SetView(W.View);
        page.MaxRowsPerTick = 10;
        QCOMPARE(page.TraceTimerTimer(), false);
        link.Add(25);
        QCOMPARE(page.TraceTimerTimer(), true);
        QCOMPARE(page.Query_Trace.RecordCount(), 10);
        QCOMPARE(page.TraceTimerTimer(), true);
        link.Add(3);
        QCOMPARE(page.TraceTimerTimer(), false);
        QCOMPARE(page.Query_Trace.RecordCount(), 28);
        const QStringList sources = ColumnTexts(page.Query_Trace, "SrcAddr");
        for (int row = 0; row < 28; ++row)
            QCOMPARE(sources[row].toInt(), row + 1);
        QCOMPARE(ColumnTexts(page.Query_Trace, "No").last(), QStringLiteral("28"));

        link.Add(15);
        QCOMPARE(page.TraceTimerTimer(), true);
        page.Btn_ClearTraceClick();
        QCOMPARE(page.TraceTimerTimer(), false);
        QCOMPARE(page.Query_Trace.RecordCount(), 0);

        page.MaxRowsPerTick = 0;
        link.Add(40);
        QCOMPARE(page.TraceTimerTimer(), false);
        QCOMPARE(page.Query_Trace.RecordCount(), 40);
    }

    // A caption from the language file heads its column.
    void exportLinesFollowLanguage()
    {
        const QString saved = Txt::Field_Query_TraceNo;
        Txt::Field_Query_TraceNo = QStringLiteral("Nr.");
        FPage->ApplyLanguage();
        Txt::Field_Query_TraceNo = saved;
        QCOMPARE(FPage->TraceExportLines().first().first(), QStringLiteral("Nr."));
    }
};

QTEST_GUILESS_MAIN(TestTracePage)
#include "tst_trace_page.moc"
