// The Debug page: online check and diagnose against the simulator, the
// report tables and the exported text.
#include <QtTest>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "protocol/commands_roomtable.h"
#include "support/sim_workspace.h"
#include "support/test_util.h"
#include "workspace/debug_page.h"
#include "workspace/text_export.h"

namespace {

// The monitor address a 0x95 or 0x97 frame asked for (an offset byte).
int AskedAddress(const TDoorStationSim::TReceived &Frame)
{
    // Byte 1 of the frame carries the address plus 0x30, so 0x35 gives 5; address 32 travels as 0
    // and so comes back as 0 here, as the scan rows expect.
    return quint8(Frame.Data.at(1)) - 0x30;
}

} // namespace

// One simulated workspace serves the whole case; init resets it and builds a new page, so no
// table, range or view state carries from one test function to the next.
class TestDebugPage : public QObject {
    Q_OBJECT

    TSimWorkspace W;
    // Holds the exported files for the whole test case and is removed with the object.
    QTemporaryDir FDir;
    // Rebuilt in init over the reset workspace, so each test starts with an empty debug table and
    // the page's default range.
    std::unique_ptr<TDebugPage> FPage;

    // The texts of one named field over the rows of the page's debug table, compared with the
    // expected lists row by row.
    QStringList Column(const char *Field) { return ColumnTexts(FPage->Query_Debug, Field); }

    // A default simulator state whose only change is the list of monitor addresses that answer as
    // online.
    TSimState StationWithOnline(const QList<int> &Online)
    {
        TSimState s;
        s.Online = Online;
        return s;
    }

private slots:
    // Starts the simulated workspace once; a temporary folder that cannot be made fails the whole
    // case before any export is tried.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(W.Start());
    }

    // The reset comes first, the empty name list leaves the room and name fields blank, and only
    // then is the page built on that context and bound to the view.
    void init()
    {
        QVERIFY(W.Reset());
        W.Device.SetNameList(TNameList());
        FPage = std::make_unique<TDebugPage>(W.Context);
        FPage->SetView(W.View);
        // Some tests change the default locale for voltage texts, so each test starts again from
        // the C locale with its decimal point.
        QLocale::setDefault(QLocale::c());
    }

    // One exchange per address of the range, 32 sent as 0 and shown as
    // "32"; the link polling is off for the scan and on again after it.
    void scan_data()
    {
        // Each row gives the range typed, the addresses the table should list, the addresses the
        // frames should carry and the Online texts expected.
        QTest::addColumn<bool>("diagnose");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QStringList>("states");
        // Every range runs once as an online check and once as a diagnose, with the same
        // expectations.
        for (const bool diagnose : {false, true}) {
            const char *op = diagnose ? "diagnose" : "online check";
            QTest::addRow("%s: 5 to 5, one address", op) << diagnose << 5 << 5 << QStringList {"05"} << QList<int> {5} << QStringList {"0"};
            // A start above the end makes no exchange, no row and a progress maximum of zero.
            QTest::addRow("%s: 8 to 1, none", op) << diagnose << 8 << 1 << QStringList {} << QList<int> {} << QStringList {};
            // With 5 and 32 online, 30 and 31 read "1" and 32 reads "0"; 32 goes out as 0 in the
            // frame but is listed as "32".
            QTest::addRow("%s: 30 to 32", op) << diagnose << 30 << 32 << QStringList {"30", "31", "32"}
                                              << QList<int> {30, 31, 0} << QStringList {"1", "1", "0"};
        }
    }
    void scan()
    {
        QFETCH(bool, diagnose);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QStringList, addresses);
        QFETCH(QList<int>, asked);
        QFETCH(QStringList, states);
        // Monitors 5 and 32 are the online ones, matching the "0" states in the data rows.
        QVERIFY(W.Reset(StationWithOnline({5, 32})));
        FPage->Edit_StartAddr = start;
        FPage->Edit_EndAddr = end;
        QList<bool> detectDuring;
        // Records the thread's DetectDev flag just before each exchange, so the test can show the
        // polling was off for every one of them.
        W.Link.BeforeExecute = [&](int) { detectDuring << W.Fixture.Thread().DetectDev(); };

        if (diagnose)
            FPage->Btn_DiagnoseClick();
        else
            FPage->Btn_OnlineCheckClick();

        QList<int> sent;
        for (const auto &f : W.Frames(diagnose ? 0x97 : 0x95))
            sent << AskedAddress(f);
        QCOMPARE(sent, asked);
        // The scan sends nothing but its own command, one frame per address.
        QCOMPARE(W.Codes(), QList<quint8>(asked.size(), diagnose ? 0x97 : 0x95));
        QCOMPARE(Column("Address"), addresses);
        QCOMPARE(Column("Online"), states);
        // The flag was off at every exchange, was switched off once and on once, and is on again
        // after the scan.
        QCOMPARE(detectDuring, QList<bool>(asked.size(), false));
        QCOMPARE(W.Link.DetectDevCalls, (QList<bool> {false, true}));
        QVERIFY(W.Fixture.Thread().DetectDev());
        // Only the diagnose shows the voltage columns, in the page and in the view alike.
        QCOMPARE(FPage->VoltageColumnsShown(), diagnose);
        QCOMPARE(W.View.VoltageColumnsShown, diagnose);
        // The grid is refreshed once per exchange and the progress maximum equals the number of
        // exchanges; afterwards the bar is hidden and the busy cursor is gone.
        QCOMPARE(W.View.DebugGridRefreshes, asked.size());
        QCOMPARE(W.Prompts.ProgressMax(), asked.size());
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
        QVERIFY(W.Prompts.Messages().isEmpty());
        if (diagnose) {
            // Voltages only where a monitor answered.
            const QStringList work = Column("WorkVoltage");
            // Row by row, an empty working voltage goes with any state other than "0".
            for (int i = 0; i < states.size(); ++i)
                QCOMPARE(work[i].isEmpty(), states[i] != QLatin1String("0"));
        }
    }

    // Without a link neither button sends a frame or switches the polling, and the table stays
    // empty.
    void notLinked()
    {
        W.Link.Linked = false;
        FPage->Btn_OnlineCheckClick();
        FPage->Btn_DiagnoseClick();
        QVERIFY(W.Codes().isEmpty());
        QVERIFY(W.Link.DetectDevCalls.isEmpty());
        QCOMPARE(FPage->Query_Debug.RecordCount(), 0);
    }

    // An error inside the scan still puts the polling, the progress and the
    // cursor back.
    void errorInsideScan()
    {
        FPage->Edit_EndAddr = 3;
        // The hook throws when it is called with 2, so the scan fails in the middle of the range.
        W.Link.BeforeExecute = [](int N) {
            if (N == 2)
                throw EFileError(QStringLiteral("unexpected"));
        };
        // The exception passes out of the button as thrown; the checks after it show the polling
        // switched off and on again and the progress bar and cursor undone.
        QVERIFY_THROWS_EXCEPTION(EFileError, FPage->Btn_OnlineCheckClick());
        QCOMPARE(W.Link.DetectDevCalls, (QList<bool> {false, true}));
        QVERIFY(W.Fixture.Thread().DetectDev());
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    // A door station that does not answer: state 2, no voltages, and the
    // export writes two empty voltage fields before "Error".
    void diagnoseWithoutAnswers()
    {
        FPage->Edit_StartAddr = 1;
        FPage->Edit_EndAddr = 2;
        TSimFaults faults;
        // NoReply set to 1 leaves the door station silent, so both addresses end in state 2.
        faults.NoReply = 1;
        W.Sim->SetFaults(faults);
        QElapsedTimer clock;
        clock.start();
        FPage->Btn_DiagnoseClick();
        // Allows at most 20 seconds for each of the two unanswered addresses; the message shows
        // the time taken.
        QVERIFY2(clock.elapsed() < 2 * 20000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Column("Online"), (QStringList {"2", "2"}));
        QCOMPARE(Column("WorkVoltage"), (QStringList {"", ""}));
        QCOMPARE(Column("StandbyVoltage"), (QStringList {"", ""}));
        QVERIFY(W.Prompts.Messages().isEmpty());

        const QString path = FDir.filePath(QStringLiteral("silent.txt"));
        QVERIFY(FPage->ExportDebugTo(path));
        // Row 01 in the export: code, empty room and name, two empty voltages, then the state
        // text, six TAB-separated fields in all.
        QCOMPARE(CrLfLines(ReadBytes(path)).value(1), QByteArray("01\t\t\t\t\tError"));
    }

    // The export's lines: the captions, then one line per row, TAB between
    // fields, CR LF after every line; voltages with the user's separator.
    void exportText_data()
    {
        // Each row names the scan, the default locale set for the export and the title the save
        // dialog must get.
        QTest::addColumn<bool>("diagnose");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("online check") << false << "C" << "Export Online Check Results";
        QTest::newRow("diagnose") << true << "C" << "Export Diagnosis Results";
        QTest::newRow("diagnose, decimal comma") << true << "de_DE" << "Export Diagnosis Results";
    }
    void exportText()
    {
        QFETCH(bool, diagnose);
        QFETCH(QString, locale);
        QFETCH(QString, title);
        // Set before the scan and the export, so the voltages are written with that locale's
        // separator.
        QLocale::setDefault(QLocale(locale));
        TSimState state = StationWithOnline({2});
        // Monitor 2 answers online; its row is the one that gets voltages in a diagnose.
        state.MonitorCodes[2] = TSimMonitorCodes {512, 384};
        QVERIFY(W.Reset(state));
        // Two name entries share address 2, so the export shows which one the monitor's row takes.
        TNameList names;
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Old"), 2, QStringLiteral("1A")));
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("M\u00fcller"), 2, QStringLiteral("2B")));
        W.Device.SetNameList(names);
        FPage->Edit_StartAddr = 1;
        FPage->Edit_EndAddr = 3;
        // Scans 1 to 3: address 2 online, 1 and 3 offline.
        diagnose ? FPage->Btn_DiagnoseClick() : FPage->Btn_OnlineCheckClick();

        const QString path = FDir.filePath(QStringLiteral("export.txt"));
        // The save dialog is answered with this path; its title, filter and default extension are
        // checked next.
        W.Prompts.AnswerSaveFile(path);
        FPage->Btn_ExportDebugClick();
        QCOMPARE(W.Prompts.LastDialog.Title, title);
        QCOMPARE(W.Prompts.LastDialog.Filter, QStringLiteral("Text File|*.TXT"));
        QCOMPARE(W.Prompts.LastDialog.DefaultExt, QStringLiteral("*.TXT"));

        // Four lines: the captions and one row for each address from 1 to 3.
        const QList<QByteArray> lines = CrLfLines(ReadBytes(path));
        QCOMPARE(lines.size(), 4);
        if (!diagnose) {
            QCOMPARE(lines[0], QByteArray("User Code\tRoom No.\tName Lable\tOnline"));
            // An offline address with no name entry: its room and name fields are empty.
            QCOMPARE(lines[1], QByteArray("01\t\t\tOffline"));
            // The name of the entry loaded last, in UTF-8.
            QCOMPARE(lines[2], QByteArray("02\t2B\tM\xC3\xBCller\tOnline"));
            return;
        }
        QCOMPARE(lines[0], QByteArray("User Code\tRoom No.\tName Lable\tWorking Voltage\tStandby Voltage\tOnline"));
        // The row for address 2, split at TAB; the working voltage is at index 3 and the standby
        // voltage at index 4.
        const QList<QByteArray> online = lines[2].split('\t');
        QCOMPARE(online.size(), 6);
        // C gives a point, de_DE a comma.
        const QByteArray point = locale == QLatin1String("C") ? "." : ",";
        QVERIFY2(online[3].contains(point) && online[4].contains(point), lines[2].constData());
        // Caps the working voltage text at six characters, such as "18.65".
        QVERIFY2(online[3].size() <= 6, online[3].constData());
        // Read back with the same locale, the exported standby voltage equals the value row 1 of
        // the table holds in that field.
        const int standby = FPage->Query_Debug.FieldByName(QStringLiteral("StandbyVoltage")).Index();
        QCOMPARE(QLocale().toDouble(QString::fromLatin1(online[4])), FPage->Query_Debug.ViewValue(1, standby).toDouble());
        // Address 3 is offline: two empty voltage fields before "Offline".
        QCOMPARE(lines[3], QByteArray("03\t\t\t\t\tOffline"));
    }

    // Print and Export follow the scan that ran last; an empty table does
    // nothing; a cancelled dialog writes nothing; an unwritable place says why.
    void reportsAndExportCases()
    {
        // Before any scan the table is empty: Print picks no report, and Export opens no dialog
        // and records no prompt event.
        QCOMPARE(FPage->Btn_PrintDebugClick(), TDebugReport::None);
        FPage->Btn_ExportDebugClick();
        QVERIFY(W.Prompts.Events().empty());

        // Monitor 1 is online and the range ends at 2, so the diagnose fills two rows.
        QVERIFY(W.Reset(StationWithOnline({1})));
        FPage->Edit_EndAddr = 2;
        FPage->Btn_DiagnoseClick();
        QCOMPARE(FPage->Btn_PrintDebugClick(), TDebugReport::Diagnose);
        QCOMPARE(FPage->RepData_Diagnose.RecordCount(), 2);
        // A later online check hides the voltage columns and turns Print to the online report.
        FPage->Btn_OnlineCheckClick();
        QVERIFY(!W.View.VoltageColumnsShown);
        QCOMPARE(FPage->Btn_PrintDebugClick(), TDebugReport::Online);
        // The Online field turns the stored states into texts: row 0 reads Online and row 1
        // Offline.
        const TField &online = FPage->RepData_Online.FieldByName(QStringLiteral("Online"));
        QCOMPARE(online.TextOf(FPage->RepData_Online.ViewValue(0, online.Index())), Txt::APP_Online);
        QCOMPARE(online.TextOf(FPage->RepData_Online.ViewValue(1, online.Index())), Txt::APP_Offline);

        // The files present before the cancelled dialog; a cancel must leave the folder listing as
        // it was.
        const QStringList files = QDir(FDir.path()).entryList(QDir::Files);
        W.Prompts.AnswerSaveFile(std::nullopt);
        FPage->Btn_ExportDebugClick();
        QCOMPARE(QDir(FDir.path()).entryList(QDir::Files), files);

        // A path inside folders that do not exist: Export throws EFileError, naming the file and
        // giving the system's reason.
        const QString missing = FDir.filePath(QStringLiteral("no/such/folder/out.txt"));
        W.Prompts.AnswerSaveFile(missing);
        QString why;
        // If nothing is thrown, why stays empty and the check below fails.
        try {
            FPage->Btn_ExportDebugClick();
        } catch (const EFileError &e) {
            why = e.Message();
        }
        QVERIFY2(why.contains(QStringLiteral("out.txt")) && why.contains(QStringLiteral("No such file")), qPrintable(why));
    }

    void stateTexts()
    {
        // 0 reads online, 1 offline, and 2 or any other value a read error.
        QCOMPARE(MonitorStateText(0), Txt::APP_Online);
        QCOMPARE(MonitorStateText(1), Txt::APP_Offline);
        QCOMPARE(MonitorStateText(2), Txt::APP_ReadError);
        QCOMPARE(MonitorStateText(7), Txt::APP_ReadError);
        // Two decimals at most and no trailing zeros: 18.65 minus 0.5 still prints "18.15", and
        // 12.0 prints "12".
        QCOMPARE(MonitorVoltageText(18.65), QStringLiteral("18.65"));
        QCOMPARE(MonitorVoltageText(18.65 - 0.5), QStringLiteral("18.15"));
        QCOMPARE(MonitorVoltageText(12.0), QStringLiteral("12"));
        // Under German the separator is a comma and no thousands grouping is added, so 1234.5
        // gives "1234,5".
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(MonitorVoltageText(9.8), QStringLiteral("9,8"));
        QCOMPARE(MonitorVoltageText(1234.5), QStringLiteral("1234,5"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDebugPage)
#include "tst_debug_page.moc"
