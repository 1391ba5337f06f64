/*
 * Drives the main window's Debug page against a door-station simulator and checks the grid, the
 * printed report and the exported text. OpenPage starts the simulator with a fixed mix of online,
 * garbled and absent monitors, waits for the link and shows the page. Each test then sets the
 * address range with SetRange and clicks a button. It reads back the grid columns, the frames the
 * simulator received (Asked), and the PDF or text file written into the shared temporary folder
 * FDir. The harness's scripted prompts and dialog handlers stand in for every user answer, so each
 * answer must be scripted before the click that raises it.
 */
#include <QtTest>

#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>

#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/pages/work_frame.h"
#include "workspace/workspace.h"
#include "l10n/language_str.h"
#include "result_page_checks.h"

// The Debug page against the simulator: the online check and diagnose of a
// range of monitors that answer, do not answer or answer garbage, the
// voltage columns, Print through the preview and Export, an unplug during
// a scan, and the page in the languages with the longest texts.
class TestPageDebug : public TGuiTestCase {
    Q_OBJECT

    QTemporaryDir FDir;

    // Shortcuts to the page's grid and to any button by its object name, both looked up through
    // the harness on each call.
    QTableView &Grid() { return *H().Find<QTableView>("Grid_Debug"); }
    QPushButton &Button(const char *Name) { return *H().Find<QPushButton>(Name); }

    // Monitors 1, 2, 3 and 5 on line, 4 answers garbage; the rest are off
    // line. Linked, nothing read, on the Debug page.
    void OpenPage(bool ReadAll = false)
    {
        TSimOptions options;
        options.Online = {1, 2, 3, 5};
        options.Faults.Garbled = {4};
        // QVERIFY2 shows the harness's own error text when the simulator cannot be started.
        QVERIFY2(H().StartSim(1, options), qPrintable(H().Error()));
        if (ReadAll) {
            // The simulator state is copied, its name slots filled, and written back before the
            // window is shown. That way the read-all upload that follows the link already sees
            // these names.
            TSimState state = H().Sim().State();
            state.Names[0] = "[101]Meier";
            state.Names[1] = "[102]Novak";
            state.Names[2] = "[103]Ivanova";
            state.Names[4] = "[201]Schulz";
            state.Names[5] = "[202]Dvorak";
            H().Sim().SetState(state);
        }
        // The answer to the yes/no prompt raised on linking; only with ReadAll is the
        // upload-success info then awaited.
        H().Prompts.AnswerYesNo(ReadAll);
        H().ShowWindow();
        if (ReadAll)
            QTRY_VERIFY_WITH_TIMEOUT(H().Prompts.Infos().contains(Txt::APP_UploadSucc), LinkWaitMs);
        // The serial label showing the simulator's serial is the sign that the link is complete.
        QTRY_COMPARE_WITH_TIMEOUT(H().Text("Label_Serial"), QStringLiteral("0123456789"), LinkWaitMs);
        H().ShowPage(TWorkPage::Debug);
        QVERIFY(!H().Find<QWidget>("Btn_Upload")->isVisibleTo(&H().Window()));
        // Cleared so that later checks of messages, errors and events see only what the test
        // itself caused.
        H().Prompts.Clear();
    }

    void SetRange(int Start, int End)
    {
        // The start is not forced below the end; a start of 8 and an end of 1 is a valid reversed
        // range that scans nothing.
        H().Find<QSpinBox>("Edit_StartAddr")->setValue(Start);
        H().Find<QSpinBox>("Edit_EndAddr")->setValue(End);
    }

    // The addresses the door station was asked about with Code.
    QStringList Asked(quint8 Code)
    {
        // Each matching frame with at least two data bytes contributes its second byte minus 0x30,
        // so a byte of 0x35 is listed as "5"; shorter frames are skipped.
        QStringList asked;
        for (const TDoorStationSim::TReceived &f : H().Sim().ReceivedFrames())
            if (f.Code == Code && f.Data.size() >= 2)
                asked << QString::number(quint8(f.Data[1]) - 0x30);
        return asked;
    }

    // The state printed on each line of a report that begins with a user
    // code, in order.
    static QStringList ReportStates(const QString &Page)
    {
        // A report row starts, after optional spaces, with two digits and a space. The greedy ".*"
        // makes the capture the last state word on the line, so "  01 Meier ... Online" yields
        // "Online". The expression is static, so it is compiled once.
        static const QRegularExpression row(QStringLiteral("^\\s*\\d\\d\\s.*\\b(Online|Offline|Error)\\b"));
        QStringList states;
        for (const QString &line : Page.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = row.match(line);
            if (m.hasMatch())
                states << m.captured(1);
        }
        return states;
    }

    // Yields zero or two headers, the work and standby voltage columns that only a diagnose shows.
    QStringList VoltageHeads()
    {
        QStringList heads;
        for (const QString &h : GridHeads(Grid()))
            if (h == Txt::Field_Query_DebugWorkVoltage || h == Txt::Field_Query_DebugStandbyVoltage)
                heads << h;
        return heads;
    }

private slots:
    void init()
    {
        // Every test writes its files into this one folder, so it must exist before the base setup
        // runs.
        QVERIFY(FDir.isValid());
        TGuiTestCase::init();
    }

    // One row per address, each as it is answered; the state as its text;
    // the voltage columns only after a diagnose, filled for monitors on line.
    void scan_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("states");
        const QString on = QStringLiteral("Online"), off = QStringLiteral("Offline"), error = QStringLiteral("Error");
        // Monitor 4 answers garbage and shows "Error"; monitor 6 is not on line and shows
        // "Offline".
        QTest::newRow("online check 1-6") << "Btn_OnlineCheck" << 1 << 6
                                          << QStringList {"01", "02", "03", "04", "05", "06"}
                                          << QStringList {on, on, on, error, on, off};
        QTest::newRow("diagnose 1-6") << "Btn_Diagnose" << 1 << 6 << QStringList {"01", "02", "03", "04", "05", "06"}
                                      << QStringList {on, on, on, error, on, off};
        // The highest address; it is sent as 0 on the wire, since 32 % 32 is 0.
        QTest::newRow("online check 32") << "Btn_OnlineCheck" << 32 << 32 << QStringList {"32"} << QStringList {off};
        // A reversed range: no rows, no frames asked and no prompts, but still two voltage headers
        // because a diagnose ran.
        QTest::newRow("diagnose 8 to 1") << "Btn_Diagnose" << 8 << 1 << QStringList() << QStringList();
    }
    void scan()
    {
        QFETCH(QString, button);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, states);
        const bool diagnose = button == QLatin1String("Btn_Diagnose");
        OpenPage();
        SetRange(start, end);
        // Frames from linking are dropped so that Asked sees only this scan's requests.
        H().Sim().ClearReceived();
        // Counting insert signals proves the rows arrive one by one, one signal per address,
        // rather than in one batch.
        QSignalSpy rows(Grid().model(), &QAbstractItemModel::rowsInserted);

        // The scan finishes within this click, so every check below runs on the completed grid.
        QTest::mouseClick(&Button(button.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(rows.size(), addresses.size());
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_DebugAddress), addresses);
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_DebugOnline), states);
        QStringList wire;
        for (const QString &a : addresses)
            wire << QString::number(a.toInt() % 32);
        // A diagnose is recognised by frames with code 0x97, an online check by 0x95. The
        // addresses asked must match the rows in order, with 32 mapped to 0.
        QCOMPARE(Asked(diagnose ? 0x97 : 0x95), wire);
        QCOMPARE(VoltageHeads().size(), diagnose ? 2 : 0);
        QCOMPARE(GridHeads(Grid()).contains(Txt::Field_Query_DebugFDDip), false);
        if (diagnose) {
            const QStringList work = GridTexts(Grid(), Txt::Field_Query_DebugWorkVoltage);
            const QStringList standby = GridTexts(Grid(), Txt::Field_Query_DebugStandbyVoltage);
            for (int i = 0; i < states.size(); ++i) {
                // Voltage cells are filled exactly when the monitor is "Online"; both "Error" and
                // "Offline" rows leave them empty.
                QCOMPARE(work[i].isEmpty(), states[i] != QLatin1String("Online"));
                QCOMPARE(standby[i].isEmpty(), states[i] != QLatin1String("Online"));
            }
        }
        const int stateColumn = GridColumn(Grid(), Txt::Field_Query_DebugOnline);
        for (int r = 0; r < states.size(); ++r)
            QVERIFY(!Grid().model()->index(r, stateColumn).data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(H().Prompts.Messages(), QStringList());
        QVERIFY(!H().Find<QWidget>("ProgressBar")->isVisible());
        QCOMPARE(H().Window().DeviceLinked(), true);
    }

    // Which ran last decides the columns, the report and the export: a
    // diagnose, then an online check over the same range.
    void voltageColumnsFollowTheLastRun()
    {
        OpenPage();
        SetRange(1, 6);
        const QString pdf = FDir.filePath(QStringLiteral("debug.pdf"));
        QString title;
        int pages = 0;
        // The diagnose runs first and the online check second, on the same page and range without
        // reopening, so the second run must drop the voltage columns again.
        for (const char *run : {"Btn_Diagnose", "Btn_OnlineCheck"}) {
            const bool diagnose = QByteArray(run) == "Btn_Diagnose";
            QTest::mouseClick(&Button(run), Qt::LeftButton);
            QCOMPARE(VoltageHeads().size(), diagnose ? 2 : 0);

            // The old PDF is removed so that PdfPages cannot read the previous run's report.
            QFile::remove(pdf);
            // The handler registered for the preview dialog writes the report to the PDF and fills
            // in its title and page count.
            H().Dialogs.Expect(QStringLiteral("QPrintPreviewDialog"), PrintPreviewTo(pdf, &title, &pages));
            QTest::mouseClick(&Button("Btn_PrintDebug"), Qt::LeftButton);
            // Waits until the handler has been used and the preview has closed before the PDF is
            // read.
            QTRY_COMPARE_WITH_TIMEOUT(H().Dialogs.Waiting(), 0, LinkWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), LinkWaitMs);
            QCOMPARE(title, diagnose ? Txt::Label_DiagnoseReport_Title : Txt::Label_OnlineReport_Title);
            QCOMPARE(pages, 1);
            const QStringList text = PdfPages(pdf);
            QCOMPARE(text.size(), 1);
            QVERIFY2(text[0].contains(QStringLiteral("0123456789")), qPrintable(text[0]));
            QCOMPARE(text[0].contains(Txt::Label_DiagnoseReport_WorkVoltage), diagnose);
            // One state line for each of addresses 1 to 6, in address order.
            QCOMPARE(ReportStates(text[0]), (QStringList {"Online", "Online", "Online", "Error", "Online", "Offline"}));
            QVERIFY(text[0].contains(QStringLiteral("Page 1 of 1")));
            QVERIFY(SaveScreenFile(pdf, QStringLiteral("debug_%1.pdf").arg(diagnose ? "diagnose" : "online")));

            const QString exported = FDir.filePath(QStringLiteral("debug.txt"));
            H().Prompts.AnswerSaveFile(exported);
            QTest::mouseClick(&Button("Btn_ExportDebug"), Qt::LeftButton);
            QCOMPARE(H().Prompts.LastDialog.Title,
                     diagnose ? QStringLiteral("Export Diagnosis Results") : QStringLiteral("Export Online Check Results"));
            const QList<QByteArray> lines = CrLfLines(ReadBytes(exported));
            // Seven CRLF-terminated lines, which is one more than the six rows scanned.
            QCOMPARE(lines.size(), 7);
            // 3 tabs give four fields and 5 tabs give six, the two extra being the voltage
            // columns.
            QCOMPARE(lines[0].count('\t'), diagnose ? 5 : 3);
        }
        QCOMPARE(H().Prompts.Errors(), QStringList());
    }

    // Before any run: neither a preview nor a file dialog.
    void printAndExportOnEmptyTable()
    {
        OpenPage();
        QTest::mouseClick(&Button("Btn_PrintDebug"), Qt::LeftButton);
        QTest::mouseClick(&Button("Btn_ExportDebug"), Qt::LeftButton);
        // A reversed range, so the diagnose leaves the table empty again.
        SetRange(8, 1);
        QTest::mouseClick(&Button("Btn_Diagnose"), Qt::LeftButton);
        QTest::mouseClick(&Button("Btn_PrintDebug"), Qt::LeftButton);
        QTest::mouseClick(&Button("Btn_ExportDebug"), Qt::LeftButton);
        // Lets any queued dialog open before the check that no modal window is shown.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
        // No save-file dialog was asked for at any point during the four clicks.
        for (const TScriptedPrompts::TEvent &e : H().Prompts.Events())
            QVERIFY(e.Kind != TScriptedPrompts::TKind::SaveFile);
        QCOMPARE(Grid().model()->rowCount(), 0);
    }

    // A folder that cannot be written: the reason is shown, the rows stay
    // and no file is left.
    void exportToUnwritableFolder()
    {
        OpenPage();
        SetRange(1, 3);
        QTest::mouseClick(&Button("Btn_OnlineCheck"), Qt::LeftButton);
        // A plain file used as the parent folder makes the target path impossible to create.
        const QString notAFolder = FDir.filePath(QStringLiteral("plain-file"));
        QVERIFY(WriteBytes(notAFolder, "x"));
        const QString target = notAFolder + QStringLiteral("/result.txt");
        H().Prompts.AnswerSaveFile(target);
        QTest::mouseClick(&Button("Btn_ExportDebug"), Qt::LeftButton);
        QCOMPARE(H().Prompts.Errors().size(), 1);
        // The one error must name the file that could not be written.
        QVERIFY2(H().Prompts.Errors()[0].contains(QStringLiteral("result.txt")), qPrintable(H().Prompts.Errors()[0]));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_DebugAddress), (QStringList {"01", "02", "03"}));
    }

    // Pulled in the middle of a scan: the addresses answered keep their
    // states, the rest show "Error" at once, and the scan ends.
    void unplugDuringScan()
    {
        OpenPage();
        SetRange(1, 12);
        // Unplugs the simulator as the third row (index 2) is inserted, that is, in the middle of
        // the scan.
        const QMetaObject::Connection third = connect(Grid().model(), &QAbstractItemModel::rowsInserted, this,
                                                      [this](const QModelIndex &, int First) {
                                                          if (First == 2)
                                                              H().Sim().Unplug();
                                                      });
        QTest::mouseClick(&Button("Btn_Diagnose"), Qt::LeftButton);
        // Disconnected so that the online check after the replug is not cut short as well.
        disconnect(third);
        const QStringList states = GridTexts(Grid(), Txt::Field_Query_DebugOnline);
        QCOMPARE(states.size(), 12);
        // Rows 0 and 1 were answered before the unplug; row 2, inserted as it happens, is not
        // checked.
        QCOMPARE(states.mid(0, 2), (QStringList {"Online", "Online"}));
        // All nine rows after it are still inserted, each marked "Error" without being asked.
        QCOMPARE(states.mid(3), QStringList(9, QStringLiteral("Error")));
        QCOMPARE(H().Prompts.Messages(), QStringList());
        QVERIFY(!H().Find<QWidget>("ProgressBar")->isVisible());
        // The loss of the link is seen only later, so it is polled rather than checked at once.
        QTRY_VERIFY_WITH_TIMEOUT(!H().Window().DeviceLinked(), LinkWaitMs);

        QVERIFY(H().Sim().Plug());
        QTRY_VERIFY_WITH_TIMEOUT(H().Window().DeviceLinked(), LinkWaitMs);
        QTest::mouseClick(&Button("Btn_OnlineCheck"), Qt::LeftButton);
        // The range 1 to 12 is kept, and the first six states match a scan before the unplug.
        QCOMPARE(GridTexts(Grid(), Txt::Field_Query_DebugOnline).mid(0, 6),
                 (QStringList {"Online", "Online", "Online", "Error", "Online", "Offline"}));
    }

    // The longest texts fit; with $VZR40_SCREENSHOT_DIR the page is saved
    // after each run, names read from the door station.
    void fitsInEveryLanguage()
    {
        OpenPage(true);
        SetRange(1, 8);
        for (const QByteArray language : {"English", "German", "Russian", "Czech"}) {
            // Switches language through the menu action whose name ends in the language, e.g.
            // "MM_Setting_Language_German".
            H().Trigger(("MM_Setting_Language_" + language).constData());
            for (const char *run : {"Btn_OnlineCheck", "Btn_Diagnose"}) {
                QTest::mouseClick(&Button(run), Qt::LeftButton);
                // Layouts must settle after each run before cut-off texts can be measured.
                SettleLayouts();
                QWidget &page = *H().Find<QWidget>("Page_Debug");
                const QStringList cut = CutTexts(page);
                QVERIFY2(cut.isEmpty(), qPrintable(language + ": " + cut.join(QLatin1Char('\n'))));
                if (language == "English" || language == "German")
                    QVERIFY(SaveScreen(H().Window(), QStringLiteral("debug_%1_%2").arg(QString::fromLatin1(language).toLower(),
                                                                                    QString::fromLatin1(run).mid(4))));
            }
            // The names read from the door station appear without their bracketed prefix, so
            // "[101]Meier" shows as "Meier".
            QCOMPARE(GridTexts(Grid(), Txt::Field_Query_DebugName).mid(0, 3),
                     (QStringList {"Meier", "Novak", "Ivanova"}));
        }

        // The report speaks the language of the window.
        H().Trigger("MM_Setting_Language_German");
        // An online check is run after the switch so that the report is built with German texts.
        QTest::mouseClick(&Button("Btn_OnlineCheck"), Qt::LeftButton);
        const QString pdf = FDir.filePath(QStringLiteral("german.pdf"));
        QString title;
        int pages = 0;
        H().Dialogs.Expect(QStringLiteral("QPrintPreviewDialog"), PrintPreviewTo(pdf, &title, &pages));
        QTest::mouseClick(&Button("Btn_PrintDebug"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(H().Dialogs.Waiting(), 0, LinkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), LinkWaitMs);
        QCOMPARE(title, QStringLiteral("Online-Prüfung"));
        const QStringList text = PdfPages(pdf);
        QCOMPARE(text.size(), 1);
        // German column heads, state text and a name read from the door station must all appear in
        // the report.
        QVERIFY2(text[0].contains(QStringLiteral("Benutzercode")) && text[0].contains(QStringLiteral("Wohnungsnr."))
                     && text[0].contains(QStringLiteral("Fehler")) && text[0].contains(QStringLiteral("Meier")),
                 qPrintable(text[0]));
    }
};

// Creates the application and runs every private slot in turn on one test object. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPageDebug)
#include "tst_page_debug.moc"
