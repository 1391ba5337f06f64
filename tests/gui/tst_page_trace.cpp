#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QStyleOptionViewItem>
#include <QTimer>

#include "common/my_simple_dataset.h"
#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/pages/work_frame.h"
#include "workspace/table_fields.h"
#include "workspace/trace_page.h"
#include "workspace/workspace.h"
#include "l10n/language_str.h"
#include "protocol/device_cmd.h"
#include "result_page_checks.h"

namespace {

QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

} // namespace

// The Trace page against the simulator: Start, Stop and Clear with their
// buttons and timer, leaving the page while tracing, a stop that fails,
// frames with odd data, the command names and the filter, the grid that
// follows the newest row, Print and Export, an unplug while tracing, and the
// page in the languages with the longest texts.
class TestPageTrace : public TGuiTestCase {
    Q_OBJECT

    QTemporaryDir FDir;

    QTableView &Grid() { return *H().Find<QTableView>("Grid_Trace"); }
    QPushButton &Button(const char *Name) { return *H().Find<QPushButton>(Name); }
    QTabWidget &WorkPage() { return *H().Find<QTabWidget>("WorkPage"); }
    QTimer &TraceTimer() { return *H().Find<QTimer>("TraceTimer"); }
    int Rows() { return Grid().model()->rowCount(); }

    // Linked, on the Trace page.
    void OpenPage(bool ReadAll = false)
    {
        QVERIFY2(H().StartSim(1), qPrintable(H().Error()));
        H().Prompts.AnswerYesNo(ReadAll);
        H().ShowWindow();
        if (ReadAll)
            QTRY_VERIFY_WITH_TIMEOUT(H().Prompts.Infos().contains(Txt::APP_UploadSucc), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(H().Text("Label_Serial"), QStringLiteral("0123456789"), LinkWaitMs);
        H().ShowPage(TWorkPage::Trace);
        QVERIFY(!H().Find<QWidget>("Btn_Upload")->isVisibleTo(&H().Window()));
        H().Prompts.Clear();
    }

    // Start, Stop, the timer: tracing or stopped as the buttons show it.
    bool Tracing()
    {
        return !Button("Btn_StartTrace").isEnabled() && Button("Btn_StopTrace").isEnabled() && TraceTimer().isActive();
    }
    bool Stopped()
    {
        return Button("Btn_StartTrace").isEnabled() && !Button("Btn_StopTrace").isEnabled() && !TraceTimer().isActive();
    }

    void Start()
    {
        QTest::mouseClick(&Button("Btn_StartTrace"), Qt::LeftButton);
        QVERIFY(Tracing());
        QVERIFY(H().Sim().State().Tracing);
    }

    QList<quint8> Codes()
    {
        QList<quint8> codes;
        for (const TDoorStationSim::TReceived &f : H().Sim().ReceivedFrames())
            codes << f.Code;
        return codes;
    }

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        TGuiTestCase::init();
    }

    // Rows numbered from 1 as the timer moves them in, the command's name
    // beside its code; Clear while tracing starts the numbers again; Stop.
    void startClearStop()
    {
        OpenPage();
        QVERIFY(Stopped());
        H().Sim().ClearReceived();
        Start();
        H().Sim().SendTrace(5);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 5, LinkWaitMs);
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceNo), (QStringList {"1", "2", "3", "4", "5"}));
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceTransSucc),
                 (QStringList {Txt::APP_Succ, Txt::APP_Succ, Txt::APP_Succ, Txt::APP_Test, Txt::APP_Succ}));
        const int code = GridColumn(Grid(), Txt::Field_Query_TraceTransCode);
        QCOMPARE(GridTexts(Grid(), code), (QStringList {"95", "31", "84", "C8", "36"}));
        QCOMPARE(GridHeads(Grid()).at(code + 1), Txt::Field_Query_TraceTransName);
        QCOMPARE(GridTexts(Grid(), code + 1).first(), CommandName(0x95));
        QVERIFY(!CommandName(0x95).isEmpty());

        QTest::mouseClick(&Button("Btn_ClearTrace"), Qt::LeftButton);
        QCOMPARE(Rows(), 0);
        QVERIFY(Tracing());
        H().Sim().SendTrace(2);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 2, LinkWaitMs);
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceNo), (QStringList {"1", "2"}));

        QTest::mouseClick(&Button("Btn_StopTrace"), Qt::LeftButton);
        QVERIFY(Stopped());
        QVERIFY(!H().Sim().State().Tracing);
        QCOMPARE(Codes(), (QList<quint8> {0x90, 0x92}));
        QCOMPARE(Rows(), 2);
        QCOMPARE(H().Prompts.Messages(), QStringList());
    }

    // Leaving the page stops a running trace first; when the door station
    // does not take the stop, the page stays and says so, and the next try
    // goes through.
    void leaveWhileTracing()
    {
        OpenPage();
        Start();
        H().Sim().SendTrace(3);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 3, LinkWaitMs);

        TSimFaults faults;
        faults.DropAck = 1;
        H().Sim().SetFaults(faults);
        H().ShowPage(TWorkPage::Info);
        QCOMPARE(WorkPage().currentIndex(), H().TabOf(TWorkPage::Trace));
        QCOMPARE(H().Prompts.Infos(), QStringList {Txt::APP_StopTraceAgain});
        QVERIFY(Button("Btn_StopTrace").isEnabled());
        QVERIFY(!TraceTimer().isActive());
        QVERIFY(!H().Find<QWidget>("Btn_Upload")->isVisibleTo(&H().Window()));
        QCOMPARE(Rows(), 3);

        H().Sim().SetFaults(TSimFaults());
        H().ShowPage(TWorkPage::Info);
        QCOMPARE(WorkPage().currentIndex(), H().TabOf(TWorkPage::Info));
        QVERIFY(!H().Sim().State().Tracing);
        QVERIFY(Stopped());
        QVERIFY(H().Find<QWidget>("Btn_Upload")->isVisibleTo(&H().Window()));
        QCOMPARE(H().Prompts.Infos(), QStringList {Txt::APP_StopTraceAgain});

        // Stopped: the page is left without a word to the door station.
        H().ShowPage(TWorkPage::Trace);
        H().Sim().ClearReceived();
        H().ShowPage(TWorkPage::Debug);
        QCOMPARE(WorkPage().currentIndex(), H().TabOf(TWorkPage::Debug));
        QVERIFY(!Codes().contains(0x92));
    }

    // Frames too short to hold a transfer, with bytes of any value, or
    // longer than the data column: a row each, nothing refused, no message.
    void oddFrames()
    {
        OpenPage();
        Start();
        QByteArray longest = Hex("30 30 12 34 C1");
        longest += QByteArray(245, char(0xAB));   // the longest frame: 250 bytes of data
        H().Sim().SendTraceData({Hex("30"), Hex("30 30 01"), Hex("30 39 FF 00 77"), longest});
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 4, LinkWaitMs);
        const int code = GridColumn(Grid(), Txt::Field_Query_TraceTransCode);
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceSrcAddr), (QStringList {"", "", "FF", "12"}));
        QCOMPARE(GridTexts(Grid(), code), (QStringList {"", "", "77", "C1"}));
        QCOMPARE(GridTexts(Grid(), code + 1), (QStringList {"", "", "", CommandName(0xC1)}));
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceTransSucc),
                 (QStringList {Txt::APP_Test, Txt::APP_Test, Txt::APP_Test, Txt::APP_Succ}));
        const QString data = GridTexts(Grid(), Txt::Field_Query_TraceTransData).last();
        QCOMPARE(data.size(), 400);
        QVERIFY(data.startsWith(QStringLiteral("ABAB")));
        QCOMPARE(H().Prompts.Messages(), QStringList());
    }

    // The filter shows the rows whose source, destination or code match,
    // new rows included; emptied, it shows all again.
    void filter()
    {
        OpenPage();
        Start();
        H().Sim().SendTrace(10);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 10, LinkWaitMs);
        auto *box = H().Find<QLineEdit>("Edit_TraceFilter");
        QTest::keyClicks(box, QStringLiteral("c8"));
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceNo), (QStringList {"4", "9"}));
        H().Sim().SendTrace(5);
        QTRY_COMPARE_WITH_TIMEOUT(GridTexts(Grid(), Txt::Field_Query_TraceNo), (QStringList {"4", "9", "14"}), LinkWaitMs);
        box->clear();
        QCOMPARE(Rows(), 15);
        QTest::keyClicks(box, QStringLiteral(" 07 "));
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_TraceNo), QStringList {"7"});
    }

    // The newest row stays in view until the user scrolls up; back at the
    // bottom, it follows again.
    void followsTheNewestRow()
    {
        OpenPage();
        Start();
        QScrollBar *bar = Grid().verticalScrollBar();
        H().Sim().SendTrace(120);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 120, LinkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0 && bar->value() == bar->maximum(), LinkWaitMs);

        bar->setValue(0);
        H().Sim().SendTrace(30);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 150, LinkWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);

        bar->setValue(bar->maximum());
        H().Sim().SendTrace(30);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 180, LinkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() == bar->maximum(), LinkWaitMs);
        const QModelIndex last = Grid().model()->index(179, 0);
        QVERIFY(Grid().viewport()->rect().intersects(Grid().visualRect(last)));
    }

    // Print and Export do nothing on an empty table; with rows, Print shows
    // the trace report and Export writes one line per row. With a filter set
    // both take the rows the grid shows, and the report names the filter.
    void printAndExport_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("last");
        QTest::newRow("all rows") << "" << 120 << "120";
        QTest::newRow("filtered") << "c8" << 24 << "119";
    }
    void printAndExport()
    {
        QFETCH(QString, filter);
        QFETCH(int, shown);
        QFETCH(QString, last);
        OpenPage();
        QTest::mouseClick(&Button("Btn_PrintTrace"), Qt::LeftButton);
        QTest::mouseClick(&Button("Btn_ExportTrace"), Qt::LeftButton);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(H().Prompts.Events().empty());

        Start();
        H().Sim().SendTrace(120);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 120, LinkWaitMs);
        QTest::mouseClick(&Button("Btn_StopTrace"), Qt::LeftButton);
        QTest::keyClicks(H().Find<QLineEdit>("Edit_TraceFilter"), filter);
        const QStringList numbers = GridTexts(Grid(), Txt::Field_Query_TraceNo);
        QCOMPARE(numbers.size(), shown);
        QCOMPARE(numbers.last(), last);
        const QString pdf = FDir.filePath(QStringLiteral("trace.pdf"));
        QString title;
        int pages = 0;
        H().Dialogs.Expect(QStringLiteral("QPrintPreviewDialog"), PrintPreviewTo(pdf, &title, &pages));
        QTest::mouseClick(&Button("Btn_PrintTrace"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(H().Dialogs.Waiting(), 0, LinkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), LinkWaitMs);
        QCOMPARE(title, Txt::Label_TraceReport_Title);
        const QStringList text = PdfPages(pdf);
        QVERIFY(filter.isEmpty() ? pages > 1 : pages >= 1);
        QCOMPARE(text.size(), pages);
        const QString filterLine = QStringLiteral("%1: %2").arg(Txt::Label_TraceReport_Filter, filter);
        for (int p = 0; p < pages; ++p) {
            QVERIFY2(text[p].contains(Txt::Label_TraceReport_CmdData), qPrintable(text[p]));
            QVERIFY(text[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
            if (filter.isEmpty())
                QVERIFY2(!text[p].contains(Txt::Label_TraceReport_Filter + QLatin1Char(':')), qPrintable(text[p]));
            else
                QVERIFY2(text[p].contains(filterLine), qPrintable(text[p]));
        }
        const auto numbered = [&text](const QString &Number) {
            return text.join(QLatin1Char('\n')).contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(Number)));
        };
        QVERIFY(text.last().contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(last))));
        QCOMPARE(numbered(QStringLiteral("120")), filter.isEmpty());
        QCOMPARE(numbered(QStringLiteral("118")), filter.isEmpty());
        QVERIFY(SaveScreenFile(pdf, filter.isEmpty() ? QStringLiteral("trace.pdf") : QStringLiteral("trace_filtered.pdf")));

        const QString exported = FDir.filePath(QStringLiteral("trace.txt"));
        H().Prompts.AnswerSaveFile(exported);
        QTest::mouseClick(&Button("Btn_ExportTrace"), Qt::LeftButton);
        QCOMPARE(H().Prompts.LastDialog.Title, QStringLiteral("Export Trace"));
        const QList<QByteArray> lines = CrLfLines(ReadBytes(exported));
        QCOMPARE(lines.size(), shown + 1);
        QStringList exportedNumbers;
        for (qsizetype i = 1; i < lines.size(); ++i)
            exportedNumbers << QString::fromLatin1(lines[i].split('\t').first());
        QCOMPARE(exportedNumbers, numbers);
        QCOMPARE(H().Prompts.Errors(), QStringList());
    }

    // The time column holds the widest time of the user's long time format,
    // 12-hour ("10:58:58 PM") as 24-hour ("20:58:58").
    void timeColumnFits_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("evening");
        QTest::newRow("12-hour, en_US") << "en_US" << "8:58:58 PM";
        QTest::newRow("24-hour, de_DE") << "de_DE" << "20:58:58";
    }
    void timeColumnFits()
    {
        QFETCH(QString, locale);
        QFETCH(QString, evening);
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&saved] { QLocale::setDefault(saved); });
        OpenPage();
        TMySimpleADODataset &table = H().Window().DefDeviceWorkFrame()->Workspace().TracePage().Query_Trace;
        for (int hour = 0; hour < 24; ++hour) {
            table.Insert();
            table.FieldByName(TraceField::No).SetAsInteger(hour + 1);
            table.FieldByName(TraceField::TraceTime).SetAsTime(QTime(hour, 58, 58));
            table.Post();
        }
        QCOMPARE(Rows(), 24);
        SettleLayouts();
        const int column = GridColumn(Grid(), Txt::Field_Query_TraceTraceTime);
        QCOMPARE(GridTexts(Grid(), column).at(20), evening);
        QVERIFY(SaveScreen(H().Window(), QStringLiteral("trace_time_%1").arg(locale)));
        // Each cell's text as its delegate lays it out, against the cell.
        struct TViewProbe : QTableView {
            using QTableView::initViewItemOption;
        };
        void (QTableView::*init)(QStyleOptionViewItem *) const = &TViewProbe::initViewItemOption;
        QStyleOptionViewItem option;
        (Grid().*init)(&option);
        const int cell = Grid().columnWidth(column) - (Grid().showGrid() ? 1 : 0);
        for (int row = 0; row < Rows(); ++row) {
            const QModelIndex index = Grid().model()->index(row, column);
            const int need = Grid().itemDelegate()->sizeHint(option, index).width();
            QVERIFY2(need <= cell, qPrintable(QStringLiteral("\"%1\" needs %2 of %3 px")
                                                  .arg(index.data().toString()).arg(need).arg(cell)));
        }
    }

    // A folder that cannot be written: the reason is shown, the rows stay
    // and no file is left.
    void exportToUnwritableFolder()
    {
        OpenPage();
        Start();
        H().Sim().SendTrace(4);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 4, LinkWaitMs);
        const QString notAFolder = FDir.filePath(QStringLiteral("plain-file"));
        QVERIFY(WriteBytes(notAFolder, "x"));
        const QString target = notAFolder + QStringLiteral("/trace.txt");
        H().Prompts.AnswerSaveFile(target);
        QTest::mouseClick(&Button("Btn_ExportTrace"), Qt::LeftButton);
        QCOMPARE(H().Prompts.Errors().size(), 1);
        QVERIFY2(H().Prompts.Errors()[0].contains(QStringLiteral("trace.txt")), qPrintable(H().Prompts.Errors()[0]));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(Rows(), 4);
        QVERIFY(Tracing());
    }

    // Pulled while tracing: the rows stay, Stop cannot reach the door
    // station and says so; plugged in again, Stop goes through.
    void unplugWhileTracing()
    {
        OpenPage();
        Start();
        H().Sim().SendTrace(3);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 3, LinkWaitMs);
        H().Sim().Unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!H().Window().DeviceLinked(), LinkWaitMs);
        QTest::mouseClick(&Button("Btn_StopTrace"), Qt::LeftButton);
        QCOMPARE(H().Prompts.Infos(), QStringList {Txt::APP_StopTraceAgain});
        QVERIFY(Button("Btn_StopTrace").isEnabled());
        QCOMPARE(Rows(), 3);

        QVERIFY(H().Sim().Plug());
        QTRY_VERIFY_WITH_TIMEOUT(H().Window().DeviceLinked(), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(H().Text("Label_Serial"), QStringLiteral("0123456789"), LinkWaitMs);
        QTest::mouseClick(&Button("Btn_StopTrace"), Qt::LeftButton);
        QVERIFY(Stopped());
        QVERIFY(!H().Sim().State().Tracing);
        QCOMPARE(Rows(), 3);
    }

    // The longest texts fit, every column head whole, in every language;
    // with $VZR40_SCREENSHOT_DIR the page is saved with a trace from the
    // door station.
    void fitsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"ENU", "CHS", "CHT", "DEU", "ESP", "FRA", "ITA", "PTG", "RUS", "TRK", "SKY", "CSY"})
            QTest::newRow(code) << code;
    }
    void fitsInEveryLanguage()
    {
        QFETCH(QString, code);
        H().Folder.WriteConfig(1, code);
        OpenPage(true);
        Start();
        H().Sim().SendTrace(40);
        QTRY_COMPARE_WITH_TIMEOUT(Rows(), 40, LinkWaitMs);
        SettleLayouts();
        QWidget &page = *H().Find<QWidget>("Page_Trace");
        QVERIFY(SaveScreen(H().Window(), QStringLiteral("trace_%1").arg(code)));
        const QStringList cut = CutTexts(page);
        QVERIFY2(cut.isEmpty(), qPrintable(code + QStringLiteral(": ") + cut.join(QLatin1Char('\n'))));
        const QStringList heads = GridHeads(Grid());
        QCOMPARE(heads.first(), Txt::Field_Query_TraceNo);
        QCOMPARE(heads.at(GridColumn(Grid(), Txt::Field_Query_TraceTransCode) + 1), Txt::Field_Query_TraceTransName);
        QVERIFY(!heads.contains(QString()));
        if (code == QLatin1String("ENU")) {
            QTest::keyClicks(H().Find<QLineEdit>("Edit_TraceFilter"), QStringLiteral("95"));
            SettleLayouts();
            QVERIFY(SaveScreen(H().Window(), QStringLiteral("trace_ENU_filtered")));
        }
    }
};

QTEST_MAIN(TestPageTrace)
#include "tst_page_trace.moc"
