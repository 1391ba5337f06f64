/*
 * Runs the main window against a door-station simulator or a missing port and checks what it
 * shows, asks and writes. Everything goes through the harness returned by H(): its Folder holds
 * Config.xml and the language files, Prompts answers message boxes and file dialogs from a script,
 * Dialogs runs a handler inside an expected modal dialog, and StartSim or MissingPort prepares the
 * port. Each slot prepares the port and scripts its answers before ShowWindow or before the action
 * that raises the prompt, because the window acts on them as soon as it starts. Link state arrives
 * on timers, so checks on it poll with QTRY_* for up to LinkWaitMs. Data-driven slots pair a _data
 * table with a body that reads its row through QFETCH.
 */
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSet>
#include <QTabWidget>

#include "gui/gui_harness.h"
#include "gui/screen_check.h"
#include "gui/widgets/link_status_bar.h"
#include "gui/main_form.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_file.h"
#include "l10n/language_str.h"

// The main window against the simulator on a pseudo-terminal: the link
// display, a newly found door station, the serial-port dialog, the language
// switch, the close query and the log viewer.
class TestMainForm : public TGuiTestCase {
    Q_OBJECT


    QTimer *Timer(const char *Name) { return H().Find<QTimer>(Name); }
    // Uses isVisibleTo the main window rather than isVisible, so the answer depends only on the
    // visibility flags between the widget and the window, not on whether the window is on screen.
    bool Shown(const char *Name) { return H().Find<QWidget>(Name)->isVisibleTo(&H().Window()); }

    // A door station on COM1 whose question is answered No: linked, nothing read.
    bool StartLinkedStation(TSimOptions Options = {})
    {
        // The No is queued before the simulator starts, so it is ready whenever the new-device
        // question comes.
        H().Prompts.AnswerYesNo(false);
        // Returns false on failure, and callers then print H().Error() as the reason.
        return H().StartSim(1, Options);
    }

private slots:

    // The three link states: which panel blinks, which image each shows,
    // which link label the Information page shows, and why the port is
    // not open.
    void linkStates_data()
    {
        // "bus" selects the setup: "missing" gives no port at all, "silent" a simulator with its
        // Absent fault, "station" a simulator that answers.
        QTest::addColumn<QString>("bus");
        QTest::addColumn<bool>("portBlinks");
        QTest::addColumn<int>("portImage");
        QTest::addColumn<bool>("deviceBlinks");
        QTest::addColumn<int>("deviceImage");
        // With no port, both panels blink: the port panel shows the closed port, the device panel
        // no device.
        QTest::newRow("no such port") << "missing" << true << int(TLinkStatusBar::ImagePortClosed) << true
                                      << int(TLinkStatusBar::ImageNoDevice);
        QTest::newRow("port open, nothing on the bus")
            << "silent" << false << int(TLinkStatusBar::ImagePortOpen) << true << int(TLinkStatusBar::ImageNoDevice);
        QTest::newRow("door station linked") << "station" << false << int(TLinkStatusBar::ImagePortOpen) << false
                                             << int(TLinkStatusBar::ImageDeviceLinked);
    }
    // Runs one row of linkStates_data: prepares the bus, shows the window and checks both status
    // panels, the timers behind them, the Information page labels and the reason panel.
    void linkStates()
    {
        QFETCH(QString, bus);
        QFETCH(bool, portBlinks);
        QFETCH(int, portImage);
        QFETCH(bool, deviceBlinks);
        QFETCH(int, deviceImage);
        // The missing-port row starts no simulator at all.
        if (bus == QLatin1String("missing")) {
            QVERIFY(H().MissingPort(1));
        } else {
            TSimOptions options;
            // Absent is set only for "silent": the port opens but nothing on it answers.
            options.Faults.Absent = bus == QLatin1String("silent");
            // Only the "station" row scripts the No answer, because in the other rows no device is
            // ever found, so there is no question to answer.
            QVERIFY2(bus == QLatin1String("station") ? StartLinkedStation(options) : H().StartSim(1, options),
                     qPrintable(H().Error()));
        }
        TMainForm &w = H().ShowWindow();

        // A blinking panel goes dark and lights up again with its image.
        if (deviceBlinks)
            QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(1), int(TLinkStatusBar::ImageNone), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(1), deviceImage, LinkWaitMs);
        // The device panel's caption is the same in all three rows.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelText(1), Txt::APP_Device, LinkWaitMs);
        if (portBlinks)
            QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(0), int(TLinkStatusBar::ImageNone), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(0), portImage, LinkWaitMs);
        // The two unlink timers drive the blinking, so each is active exactly when its panel is
        // expected to blink.
        QCOMPARE(Timer("ComUnlinkTimer")->isActive(), portBlinks);
        QCOMPARE(Timer("DevUnlinkTimer")->isActive(), deviceBlinks);
        // Over the three rows the device counts as linked exactly when its panel does not blink.
        QCOMPARE(w.DeviceLinked(), !deviceBlinks);

        // The linked and unlinked labels on the Information page are shown one at a time, never
        // both.
        QCOMPARE(Shown("Label_PDevLink"), !deviceBlinks);
        QCOMPARE(Shown("Label_PDevUnLink"), deviceBlinks);
        if (deviceBlinks)
            QCOMPARE(H().Text("Label_Model"), Txt::APP_Unknown);
        if (portBlinks) {
            // Panel 2 carries the reason only while the port is closed; the tool tip on panel 0
            // then adds advice.
            QVERIFY2(w.LinkBar().PanelText(2).contains(QStringLiteral("no such port")), qPrintable(w.LinkBar().PanelText(2)));
            QVERIFY(H().Find<QWidget>("StatusPanel0")->toolTip().contains(QStringLiteral("Check that the converter")));
        } else {
            // With the port open, whether or not a device answers, panel 2 is empty.
            QCOMPARE(w.LinkBar().PanelText(2), QString());
        }
        // None of the three states raises an error box, unlike a device of another model.
        QCOMPARE(H().Prompts.Errors(), QStringList());
    }

    // A door station of another model: one error box, and it never counts
    // as linked.
    void otherModel()
    {
        TSimOptions options;
        // A model other than the VZR40 that the Information page shows for a good station.
        options.Model = QStringLiteral("KZR70");
        QVERIFY2(H().StartSim(1, options), qPrintable(H().Error()));
        TMainForm &w = H().ShowWindow();
        // Polls until exactly one error box with the invalid-device text is recorded.
        QTRY_COMPARE_WITH_TIMEOUT(H().Prompts.Errors(), QStringList {Txt::APP_InvalidDeviceLink}, LinkWaitMs);
        QVERIFY(!w.DeviceLinked());
        // The report may come before the link display's first look.
        QTRY_VERIFY_WITH_TIMEOUT(Timer("DevUnlinkTimer")->isActive(), LinkWaitMs);
        // The port panel still shows the port open, since only the device is refused.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(0), int(TLinkStatusBar::ImagePortOpen), LinkWaitMs);
    }

    // A door station found: the question, Yes, and the whole Upload; the
    // Information page then shows what the door station holds.
    void newDeviceRead()
    {
        QVERIFY2(H().StartSim(1), qPrintable(H().Error()));
        // The simulator's state is read, changed and written back before the window starts, so the
        // Upload reads these values.
        TSimState state = H().Sim().State();
        state.ProjectName = "Tower A";
        state.DeviceName = "Block 7";
        // Twenty-five generated cards, which the access card count later shows as "25".
        state.Cards = GeneratedCards(25);
        H().Sim().SetState(state);
        // Yes to the new-device question is what starts the Upload.
        H().Prompts.AnswerYesNo(true);
        H().ShowWindow();

        // The success message marks the end of the Upload; the checks below read the page after
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(H().Prompts.Infos().contains(Txt::APP_UploadSucc), LinkWaitMs);
        QCOMPARE(H().Prompts.Errors(), QStringList());
        const auto &events = H().Prompts.Events();
        // Proves the Upload came through the question, by finding a Confirm event carrying the
        // new-device text.
        const bool asked = std::any_of(events.begin(), events.end(), [](const TScriptedPrompts::TEvent &e) {
            return e.Kind == TScriptedPrompts::TKind::Confirm && e.Text == Txt::APP_ReadNewDevice;
        });
        QVERIFY(asked);
        QCOMPARE(H().Text("Label_Model"), QStringLiteral("VZR40"));
        QCOMPARE(H().Text("Label_HDVer"), state.HDVersion);
        QCOMPARE(H().Text("Label_SoftVer"), state.SoftVersion);
        QCOMPARE(H().Text("Label_Serial"), state.Serial);
        // The two voltage texts come from the simulator's state, which this test leaves as it was.
        QCOMPARE(H().Text("Label_WorkVoltage"), QStringLiteral("15.99"));
        QCOMPARE(H().Text("Label_StandbyVoltage"), QStringLiteral("18.65"));
        QCOMPARE(H().Text("Label_AccessControl"), Txt::APP_Support);
        QCOMPARE(H().Text("Label_AccessCardNumber"), QStringLiteral("25"));
        QCOMPARE(H().Text("Edit_ProjectName"), QStringLiteral("Tower A"));
        QCOMPARE(H().Text("Edit_DeviceName"), QStringLiteral("Block 7"));
        // The progress bar is hidden again once the Upload is done.
        QVERIFY(!H().Find<QWidget>("ProgressBar")->isVisible());
        // The linked label may appear after the Upload message, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(Shown("Label_PDevLink"), LinkWaitMs);
    }

    // A door station found while a dialog is open waits for it to close:
    // its question then comes at the next tick, not on top of the dialog.
    void newDeviceWaitsForDialog()
    {
        TSimOptions options;
        // The Absent fault keeps the station silent until the dialog is open, so nothing is found
        // before then.
        options.Faults.Absent = true;
        // The queued No answers the question once it finally comes.
        QVERIFY2(StartLinkedStation(options), qPrintable(H().Error()));
        TMainForm &w = H().ShowWindow();
        // Waiting for the open port ensures the link display is running before the dialog opens.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(0), int(TLinkStatusBar::ImagePortOpen), LinkWaitMs);
        int ticks = 0;
        // Counts the ticks of RS485MonTimer, the timer whose tick brings the question.
        connect(Timer("RS485MonTimer"), &QTimer::timeout, this, [&ticks] { ++ticks; });
        auto asked = [this] {
            const auto &events = H().Prompts.Events();
            return std::any_of(events.begin(), events.end(), [](const TScriptedPrompts::TEvent &e) {
                return e.Kind == TScriptedPrompts::TKind::Confirm && e.Text == Txt::APP_ReadNewDevice;
            });
        };
        // Starts true so that the check after the dialog fails if the handler never ran.
        bool askedMeanwhile = true;
        H().Dialogs.Expect(QStringLiteral("TCommSettingForm"), [&](QWidget *Dialog) {
            // Clearing the faults inside the handler makes the station appear while the dialog is
            // still open.
            H().Sim().SetFaults(TSimFaults());
            QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(1), int(TLinkStatusBar::ImageDeviceLinked), LinkWaitMs);
            // The count is taken when the station shows as linked; three more ticks give the timer
            // three chances to ask, and none of them may.
            const int linkedAt = ticks;
            QTRY_VERIFY_WITH_TIMEOUT(ticks >= linkedAt + 3, LinkWaitMs);
            askedMeanwhile = asked();
            // Cancel closes the dialog; only after this may the question come.
            ChildNamed<QPushButton>(*Dialog, "Btn_Cancel")->click();
        });
        // The dialog is modal, so Trigger returns only after the handler has clicked Cancel.
        H().Trigger("MM_Setting_Com");
        QVERIFY(!askedMeanwhile);
        QTRY_VERIFY_WITH_TIMEOUT(asked(), LinkWaitMs);
    }

    // A device server chosen in the dialog: Config.xml keeps the COM port
    // and adds the address, the link goes there, and the last panel shows
    // the address and, once known, the round trip.
    void deviceServer()
    {
        TSimOptions options;
        // Port 0 lets the system pick a free port; Address() then reports the one in use.
        options.Listen = QStringLiteral("127.0.0.1:0");
        // The server is started directly here, not through StartSim, so no COM port is simulated.
        TDoorStationSim server(options);
        QString why;
        QVERIFY2(server.Start(&why), qPrintable(why));
        const QString url = server.Address();
        H().Prompts.AnswerYesNo(false);
        TMainForm &w = H().ShowWindow();
        H().Dialogs.Expect(QStringLiteral("TCommSettingForm"), [&](QWidget *Dialog) {
            auto *box = ChildNamed<QComboBox>(*Dialog, "Edit_ComPort");
            // Picks the last entry of the port list, then fills in host, port and protocol index 0
            // before OK.
            box->setCurrentIndex(box->count() - 1);
            ChildNamed<QLineEdit>(*Dialog, "Edit_NetHost")->setText(QStringLiteral("127.0.0.1"));
            // The port is the text after the address's last colon; an address ending in ":40123"
            // gives 40123.
            ChildNamed<QSpinBox>(*Dialog, "Edit_NetPort")->setValue(url.section(QLatin1Char(':'), -1).toInt());
            ChildNamed<QComboBox>(*Dialog, "Edit_NetProtocol")->setCurrentIndex(0);
            ChildNamed<QPushButton>(*Dialog, "Btn_OK")->click();
        });
        H().Trigger("MM_Setting_Com");
        // Read after Trigger returns, that is, after OK has stored the settings.
        const QByteArray config = H().Folder.Config();
        // The COM port stays as PortNum 1 while the Network element carries the full address and
        // Use="1".
        QVERIFY2(config.contains("<ComPort PortNum=\"1\"") && config.contains(("<Network Address=\"" + url + "\" Use=\"1\"").toUtf8()),
                 config.constData());
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(1), int(TLinkStatusBar::ImageDeviceLinked), LinkWaitMs);
        // Panel 2 starts with the address at once but gets its round-trip part later, so only the
        // start is polled and the " ms" ending is then checked directly.
        QTRY_VERIFY_WITH_TIMEOUT(w.LinkBar().PanelText(2).startsWith(url + QStringLiteral(", ")), LinkWaitMs);
        QVERIFY2(w.LinkBar().PanelText(2).endsWith(QStringLiteral(" ms")), qPrintable(w.LinkBar().PanelText(2)));
    }

    // "--demo": the simulator beside the program, linked, "demo" in the
    // title and the status bar, Config.xml as it was; the simulator ends
    // with the window. Without the simulator the reason says what is
    // missing.
    void demo_data()
    {
        QTest::addColumn<bool>("simulatorThere");
        QTest::newRow("simulator beside the program") << true;
        QTest::newRow("simulator missing") << false;
    }
    void demo()
    {
        QFETCH(bool, simulatorThere);
        // Links the built simulator into the folder as vzr40-sim; the "missing" row leaves it out,
        // so StartDemo must fail.
        if (simulatorThere)
            QVERIFY(QFile::link(QStringLiteral(VZR40SIM_PATH), H().Folder.FilePath(QStringLiteral("vzr40-sim"))));
        H().Prompts.AnswerYesNo(false);
        // Snapshot taken before the window starts, for the comparison after closing.
        const QByteArray config = H().Folder.Config();
        TMainForm &w = H().ShowWindow();
        QString why;
        // StartDemo returns whether the demo started and, when it did not, fills in the reason.
        QCOMPARE(w.StartDemo(why), simulatorThere);
        if (!simulatorThere) {
            QVERIFY2(why.contains(QStringLiteral("vzr40-sim is missing")), qPrintable(why));
            QVERIFY(!w.Demo());
            return;
        }
        QVERIFY(w.Demo());
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(1), int(TLinkStatusBar::ImageDeviceLinked), LinkWaitMs);
        QVERIFY2(w.windowTitle().endsWith(QStringLiteral(" [demo]")), qPrintable(w.windowTitle()));
        QVERIFY2(w.LinkBar().PanelText(2).startsWith(QStringLiteral("demo: socket://127.0.0.1:")),
                 qPrintable(w.LinkBar().PanelText(2)));
        // The serial-port setting is disabled while the demo runs.
        QVERIFY(!H().Find<QAction>("MM_Setting_Com")->isEnabled());
        // The title keeps the mark through New.
        H().Trigger("MM_File_New");
        QVERIFY2(w.windowTitle().endsWith(QStringLiteral(" [demo]")), qPrintable(w.windowTitle()));
        // The round-trip part of panel 2 appears only once a round trip has been measured.
        QTRY_VERIFY_WITH_TIMEOUT(w.LinkBar().PanelText(2).contains(QStringLiteral("round trip")), LinkWaitMs);
        // Layouts are settled before each screenshot, so the image shows the finished layout, here
        // in English and then in German.
        SettleLayouts();
        QVERIFY(SaveScreen(w, QStringLiteral("main_demo_ENU")));
        H().Trigger("MM_Setting_Language_German");
        SettleLayouts();
        QVERIFY(SaveScreen(w, QStringLiteral("main_demo_DEU")));
        // Switching back to English before closing lets the byte comparison below expect the file
        // as it was at the start.
        H().Trigger("MM_Setting_Language_English");
        // The address is taken before closing, since the simulator ends with the window.
        const QString url = w.LinkSession().Address().Name();
        w.close();
        QVERIFY(!w.isVisible());
        // Config.xml changed only by the language switches.
        QCOMPARE(H().Folder.Config(), config);
        // Nothing listens where the simulator was.
        TLinkSession probe;
        // A fresh session on the same address; its reason must end in "connection refused".
        TLinkPort port = ConfiguredLinkPort(1, true, url);
        probe.Start(port, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(probe.Status().PortReason.endsWith(QStringLiteral("connection refused")), LinkWaitMs);
    }

    // OK stores the port in Config.xml and the thread starts again on it;
    // Cancel changes nothing.
    void comSetting_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK on COM7") << true;
        QTest::newRow("Cancel") << false;
    }
    void comSetting()
    {
        QFETCH(bool, ok);
        // COM1 is missing while the station sits on COM7, so the window starts on a port with a
        // reason to show.
        QVERIFY(H().MissingPort(1));
        QVERIFY2(StartLinkedStation7(), qPrintable(H().Error()));
        TMainForm &w = H().ShowWindow();
        // Waits until COM1's failure is recorded, so the dialog opens on a running session.
        QTRY_VERIFY_WITH_TIMEOUT(!w.LinkSession().Status().PortReason.isEmpty(), LinkWaitMs);
        // Snapshot for the Cancel row, which must leave Config.xml byte for byte as it was.
        const QByteArray before = H().Folder.Config();

        int shownPort = 0;
        H().Dialogs.Expect(QStringLiteral("TCommSettingForm"), [&](QWidget *Dialog) {
            auto *box = ChildNamed<QComboBox>(*Dialog, "Edit_ComPort");
            // Each list entry carries its port number as data; the dialog must open on the
            // configured COM1.
            shownPort = box->currentData().toInt();
            // COM7 is selected in both rows; only the button decides whether it is kept.
            box->setCurrentIndex(box->findData(7));
            ChildNamed<QPushButton>(*Dialog, ok ? "Btn_OK" : "Btn_Cancel")->click();
        });
        H().Trigger("MM_Setting_Com");
        QCOMPARE(shownPort, 1);
        // The session runs after either button.
        QVERIFY(w.LinkSession().Running());
        if (!ok) {
            QCOMPARE(H().Folder.Config(), before);
            QCOMPARE(w.LinkSession().Port(), 1);
            return;
        }
        QVERIFY2(H().Folder.Config().contains("PortNum=\"7\""), H().Folder.Config().constData());
        QCOMPARE(w.LinkSession().Port(), 7);
        // Only on COM7 is there a station, so it links there.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(1), int(TLinkStatusBar::ImageDeviceLinked), LinkWaitMs);
    }

    // Captions, the language items and Config.xml follow the switch; the
    // next start checks the same item again.
    void languageSwitch()
    {
        QVERIFY(H().MissingPort(1));
        // Removing Language.ITA is what hides the Italian item below.
        QVERIFY(H().Folder.Remove(QStringLiteral("Language.ITA")));
        const TLanguageStrings german =
            TLanguageStrings::FromBytes(ReadBytes(H().Folder.FilePath(QStringLiteral("Language.DEU"))));
        // Precondition: the German caption differs from the English one; otherwise the comparisons
        // after the switch would prove nothing.
        QVERIFY(german.Value(u"Label_MM_File") != Txt::Label_MM_File);
        TMainForm &w = H().ShowWindow();
        // With no language chosen yet, English is the checked item.
        QVERIFY(H().Find<QAction>("MM_Setting_Language_English")->isChecked());
        QVERIFY(!H().Find<QAction>("MM_Setting_Language_Italian")->isVisible());
        QVERIFY(H().Find<QAction>("MM_Setting_Language_French")->isVisible());

        H().Trigger("MM_Setting_Language_German");
        QCOMPARE(H().Find<QMenu>("MM_File")->title(), german.Value(u"Label_MM_File"));
        QCOMPARE(H().Find<QAction>("MM_Setting_Com")->text(), german.Value(u"Label_MM_Setting_Com"));
        QCOMPARE(H().Text("Btn_Upload"), german.Value(u"Btn_Upload"));
        QCOMPARE(H().Text("Label_PModel"), german.Value(u"Label_PModel"));
        // The field's accessible name follows its label's caption.
        QCOMPARE(H().Find<QLineEdit>("Edit_ProjectName")->accessibleName(), german.Value(u"Label_PProjectName"));
        QCOMPARE(H().Find<QTabWidget>("WorkPage")->tabText(0), german.Value(u"Label_PageInfo"));
        QVERIFY(H().Find<QAction>("MM_Setting_Language_German")->isChecked());
        QVERIFY(!H().Find<QAction>("MM_Setting_Language_English")->isChecked());
        // The choice is stored in Config.xml as the file's code.
        QVERIFY2(H().Folder.Config().contains("Language=\"DEU\""), H().Folder.Config().constData());
        // The status panel's caption may change later than the menus, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelText(1), german.Value(u"APP_Device"), LinkWaitMs);

        // Closing and reopening shows the language is read back from Config.xml.
        H().CloseWindow();
        H().ShowWindow();
        QVERIFY(H().Find<QAction>("MM_Setting_Language_German")->isChecked());
        QCOMPARE(H().Text("Btn_Upload"), german.Value(u"Btn_Upload"));
    }

    // The language menu offers every language of the list whose file is
    // there, in the list's order, each named in itself; Chinese is chosen
    // like the others.
    void languageMenu()
    {
        QVERIFY(H().MissingPort(1));
        // Without Language.ITA, the Italian item is hidden and drops out of the list below.
        QVERIFY(H().Folder.Remove(QStringLiteral("Language.ITA")));
        H().ShowWindow();
        QStringList names;
        QStringList texts;
        // Only visible items count; a language whose file is absent stays in the menu, hidden.
        for (const QAction *item : H().Find<QMenu>("MM_Setting_Language")->actions()) {
            if (item->isVisible()) {
                names << item->objectName();
                texts << item->text();
            }
        }
        // Eleven items, in the order of the language list.
        QCOMPARE(names, QStringList({"MM_Setting_Language_English", "MM_Setting_Language_ChineseSimplified",
                                     "MM_Setting_Language_ChineseTraditional", "MM_Setting_Language_German",
                                     "MM_Setting_Language_Spanish", "MM_Setting_Language_French",
                                     "MM_Setting_Language_Portuguese", "MM_Setting_Language_Russian",
                                     "MM_Setting_Language_Turkish", "MM_Setting_Language_Slovak",
                                     "MM_Setting_Language_Czech"}));
        // Each name is written in its own language, whatever language the window uses.
        QCOMPARE(texts, QStringList({"English", "简体中文", "繁體中文", "Deutsch", "Español", "Français", "Português",
                                     "Русский", "Türkçe", "Slovenčina", "Čeština"}));

        // Traditional Chinese is chosen like any other language; its file code is CHT.
        H().Trigger("MM_Setting_Language_ChineseTraditional");
        const TLanguageStrings chinese =
            TLanguageStrings::FromBytes(ReadBytes(H().Folder.FilePath(QStringLiteral("Language.CHT"))));
        QCOMPARE(H().Text("Btn_Upload"), chinese.Value(u"Btn_Upload"));
        QVERIFY(H().Find<QAction>("MM_Setting_Language_ChineseTraditional")->isChecked());
        // The choice is stored as CHT in Config.xml.
        QVERIFY2(H().Folder.Config().contains("Language=\"CHT\""), H().Folder.Config().constData());
        // The names do not follow the language.
        QCOMPARE(H().Find<QAction>("MM_Setting_Language_German")->text(), QStringLiteral("Deutsch"));
    }

    // The program's own texts, beyond the original language files, come
    // from the language file too: the port's reason and advice, the serial
    // dialog, a CSV message, captions, the log viewer's title. A file
    // written for the original program, without them, shows them in English.
    void ownTextsFollowLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withoutAddedTexts");
        QTest::newRow("German") << "DEU" << false;
        QTest::newRow("Russian") << "RUS" << false;
        QTest::newRow("Simplified Chinese") << "CHS" << false;
        QTest::newRow("German file without them") << "DEU" << true;
    }
    void ownTextsFollowLanguage()
    {
        QFETCH(QString, code);
        QFETCH(bool, withoutAddedTexts);
        const QString fileName = QStringLiteral("Language.") + code;
        // The file as it is in the folder before any change.
        const QByteArray shipped = ReadBytes(H().Folder.FilePath(fileName));
        QSet<QString> added;
        // The named texts from index OriginalTextCount on are the added ones; their keys are
        // collected here.
        for (std::size_t i = OriginalTextCount; i < NamedTexts().size(); ++i)
            added.insert(NamedTexts()[i].Key.toString());
        if (withoutAddedTexts) {
            // Keeps only lines whose key, the part before '=', is not added; a line with no '=' is
            // taken whole as its key.
            QByteArray original;
            for (const QByteArray &line : shipped.split('\n'))
                if (!line.isEmpty() && !added.contains(QString::fromUtf8(line.left(line.indexOf('=')))))
                    original += line + '\n';
            // Overwrites the language file, so the window loads the trimmed version.
            QVERIFY(H().Folder.Write(fileName, original));
        }
        const TLanguageStrings file = TLanguageStrings::FromBytes(ReadBytes(H().Folder.FilePath(fileName)));
        // What the window should show for a key: the file's text, or English
        // for an added text the file lacks.
        const auto expected = [&](const char *Key) {
            const QString key = QString::fromLatin1(Key);
            if (!file.Contains(key)) {
                // QVERIFY returns from the function it is in, which must return void, so it runs
                // in an inner lambda while the outer one returns a text; a missing key is allowed
                // only in the trimmed row and only for an added text.
                [&] { QVERIFY2(withoutAddedTexts && added.contains(key), Key); }();
                return FindNamedText(key)->English.toString();
            }
            const QString text = file.Value(key);
            // Except in the trimmed row, the file's text must differ from the English, so the
            // check shows the file is in use.
            [&] { QVERIFY2(withoutAddedTexts || text != FindNamedText(key)->English, Key); }();
            return text;
        };

        // The language is set in Config.xml before the window starts, so the first texts already
        // use it.
        H().Folder.WriteConfig(1, code);
        QVERIFY(H().MissingPort(1));
        TMainForm &w = H().ShowWindow();

        // "%1: no such port" with the port named in front.
        const QString reason = expected("APP_PortNoSuchPort");
        QTRY_VERIFY_WITH_TIMEOUT(!w.LinkBar().PanelText(2).isEmpty(), LinkWaitMs);
        const QString shown = w.LinkBar().PanelText(2);
        // The reason's template puts the port at %1; the part after %1 must end the panel text,
        // for "%1: no such port" that is ": no such port" after "COM1".
        QVERIFY2(shown.endsWith(reason.mid(reason.indexOf(QLatin1String("%1")) + 2)) && shown.startsWith(QLatin1String("COM1")),
                 qPrintable(shown));
        QVERIFY2(H().Find<QWidget>("StatusPanel0")->toolTip().endsWith(expected("APP_PortAdviceNoSuchPort")),
                 qPrintable(H().Find<QWidget>("StatusPanel0")->toolTip()));
        // The screenshot name adds "_original" for the trimmed file, for example
        // "port_reason_DEU_original".
        QVERIFY(SaveScreen(w, QStringLiteral("port_reason_%1%2").arg(code, withoutAddedTexts ? QStringLiteral("_original") : QString())));

        QCOMPARE(H().Text("Btn_ImportCsv"), expected("Label_ImportCsv"));
        QCOMPARE(H().Text("Btn_ExportCsv"), expected("Label_ExportCsv"));
        QCOMPARE(H().Find<QTabWidget>("AdvParamPager")->tabText(1), expected("Label_AdvPart2"));
        QCOMPARE(H().Find<QLineEdit>("Edit_FindCardNo")->accessibleName(), expected("Label_FindCardNo"));
        QVERIFY(H().Find<QLineEdit>("Edit_TraceFilter")->placeholderText().startsWith(expected("Label_TraceReport_SourceAddr")));
        QCOMPARE(H().Find<QWidget>("ProgressBar")->accessibleName(), expected("Label_WorkProgress"));
        QCOMPARE(H().Find<QWidget>("Edit_StartAddr")->accessibleDescription(), expected("Label_RangeFirst"));

        QVERIFY(H().Folder.Write(QStringLiteral("bad.csv"), "Card No.,User Code\r\n00000001,99\r\n"));
        // The open-file answer is queued before the click that opens the dialog.
        H().Prompts.AnswerOpenFile(H().Folder.FilePath(QStringLiteral("bad.csv")));
        H().Find<QPushButton>("Btn_ImportCsv")->click();
        // The message nests two texts: the line message gets the line number "2" and the user-code
        // message, which itself gets "99".
        QCOMPARE(H().Prompts.Errors(),
                 QStringList {expected("APP_CsvLineError").arg(QStringLiteral("2"), expected("APP_CsvUserCode").arg(QStringLiteral("99")))});

        QString target, targetDescription;
        H().Dialogs.Expect(QStringLiteral("TCommSettingForm"), [&target, &targetDescription](QWidget *Dialog) {
            target = ChildNamed<QLabel>(*Dialog, "Label_PortTarget")->text();
            targetDescription = ChildNamed<QLabel>(*Dialog, "Label_PortTarget")->accessibleDescription();
            ChildNamed<QPushButton>(*Dialog, "Btn_Cancel")->click();
        });
        H().Trigger("MM_Setting_Com");
        // COM1 is missing, so the dialog's target label ends in the not-present text.
        QVERIFY2(target.endsWith(QLatin1String(": ") + expected("Label_PortNotPresent")), qPrintable(target));
        QCOMPARE(targetDescription, expected("Label_PortDevice"));

        QString title, logName;
        H().Dialogs.Expect(QStringLiteral("TViewLogForm"), [&title, &logName](QWidget *Dialog) {
            title = Dialog->windowTitle();
            logName = ChildNamed<QPlainTextEdit>(*Dialog, "LogList")->accessibleName();
            ChildNamed<QPushButton>(*Dialog, "Btn_OK")->click();
        });
        H().Trigger("MM_Help_ViewLog");
        QCOMPARE(title, expected("Title_ViewLog"));
        QCOMPARE(logName, expected("Label_LogLines"));

        // Switched while running, the names follow as the captions do.
        H().Trigger("MM_Setting_Language_English");
        // The English file is read from the folder, just as the other languages are.
        const TLanguageStrings english = TLanguageStrings::FromBytes(ReadBytes(H().Folder.FilePath(QStringLiteral("Language.ENU"))));
        QCOMPARE(H().Find<QWidget>("Edit_EndAddr")->accessibleDescription(), english.Value(QStringLiteral("Label_RangeLast")));
        QCOMPARE(H().Find<QWidget>("ProgressBar")->accessibleName(), english.Value(QStringLiteral("Label_WorkProgress")));
    }

    // Closing asks about changed data; a cancelled save dialog keeps the
    // window open with its link display running.
    void closeQuery_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("answer"); // -1: not asked, 0: No, 1: Yes
        QTest::addColumn<QString>("saveAs"); // empty: the dialog is cancelled
        QTest::addColumn<bool>("closes");
        QTest::newRow("unchanged") << false << -1 << "" << true;
        QTest::newRow("changed, No") << true << 0 << "" << true;
        QTest::newRow("changed, Yes, save cancelled") << true << 1 << "" << false;
        QTest::newRow("changed, Yes, saved") << true << 1 << "site.ddx" << true;
    }
    void closeQuery()
    {
        QFETCH(bool, edit);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QVERIFY(H().MissingPort(1));
        TMainForm &w = H().ShowWindow();
        // Waits until both the session and the monitor timer run, so the row whose window stays
        // open can check both still run afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(w.LinkSession().Running() && Timer("RS485MonTimer")->isActive(), LinkWaitMs);
        if (edit)
            QTest::keyClicks(H().Find<QLineEdit>("Edit_ProjectName"), QStringLiteral("North"));
        if (answer >= 0)
            H().Prompts.AnswerYesNo(answer == 1);
        const QString file = saveAs.isEmpty() ? QString() : H().Folder.FilePath(saveAs);
        // No file means the save dialog is answered with Cancel.
        if (answer == 1)
            H().Prompts.AnswerSaveFile(file.isEmpty() ? std::nullopt : std::optional<QString>(file));

        // close() returns whether the window closed.
        QCOMPARE(w.close(), closes);
        int asked = 0;
        // The save question is counted: once when an answer was scripted, never otherwise.
        for (const auto &e : H().Prompts.Events())
            asked += e.Kind == TScriptedPrompts::TKind::Confirm && e.Text == Txt::APP_ConfirmFileSave;
        QCOMPARE(asked, answer >= 0 ? 1 : 0);
        if (!closes) {
            QVERIFY(w.LinkSession().Running());
            QVERIFY(Timer("RS485MonTimer")->isActive());
            QVERIFY(w.isVisible());
        } else {
            // A window that closed has stopped its session.
            QVERIFY(!w.LinkSession().Running());
        }
        // Only the saved row leaves a file behind.
        if (!file.isEmpty())
            QVERIFY(QFileInfo(file).isFile());
    }

    // "vzr40-config FILE" opens the file once the window is up: a device
    // file as the document, an access-card file on the File Operation part
    // of the Access Control page. A path that is no such file gets a clear
    // error, and the window starts as it would without it.
    void startFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("make"); // device, cards, folder, text, or nothing
        QTest::addColumn<QString>("error"); // empty: opened
        QTest::newRow("device file") << "site.ddx" << "device" << "";
        QTest::newRow("card file") << "cards.acd" << "cards" << "";
        QTest::newRow("missing") << "gone.ddx" << "" << "does not exist";
        QTest::newRow("folder") << "site" << "folder" << "is a folder";
        QTest::newRow("other extension") << "notes.txt" << "text" << "neither a device file";
    }
    void startFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, make);
        QFETCH(QString, error);
        QVERIFY(H().MissingPort(1));
        const QString path = H().Folder.FilePath(name);
        // The device and card rows copy fixtures; the other rows make a folder, a text file or
        // nothing, each of which must fail.
        if (make == QLatin1String("device"))
            QVERIFY(QFile::copy(QStringLiteral(VZR40_TEST_DATA "/windows_device.ddx"), path));
        else if (make == QLatin1String("cards"))
            QVERIFY(QFile::copy(QStringLiteral(VZR40_TEST_DATA "/windows_cards.acd"), path));
        else if (make == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (make == QLatin1String("text"))
            QVERIFY(H().Folder.Write(name, "a note"));

        // The path is passed as the start file.
        TMainForm &w = H().ShowWindow(false, path);
        auto *pages = H().Find<QTabWidget>("WorkPage");
        auto *pager = H().Find<QTabWidget>("AccessPager");
        // The window shows paths with the platform's separators.
        const QString native = QDir::toNativeSeparators(path);
        if (make == QLatin1String("device")) {
            QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("VZR40-Config - ") + native, LinkWaitMs);
            // The project name stored in the device fixture.
            QCOMPARE(H().Text("Edit_ProjectName"), QString::fromUtf8("R\u00E9sidence Z\u00FCrich"));
            QCOMPARE(pages->currentIndex(), 0);
        } else if (make == QLatin1String("cards")) {
            QTRY_COMPARE_WITH_TIMEOUT(H().Text("Label_CurrentAccessFile"), native, LinkWaitMs);
            QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Page_Access"));
            // Tab 1 of the access pager is the File Operation part.
            QCOMPARE(pager->currentIndex(), 1);
            QVERIFY(H().Find<QWidget>("Label_CurrentAccessFile")->isVisible());
            // A card file is not the document, so the title keeps the unnamed text.
            QCOMPARE(w.windowTitle(), QStringLiteral("VZR40-Config - ") + Txt::APP_UnNamed);
        } else {
            // Exactly one error box, naming the problem with the path.
            QTRY_COMPARE_WITH_TIMEOUT(H().Prompts.Errors().size(), 1, LinkWaitMs);
            QVERIFY2(H().Prompts.Errors().first().contains(error), qPrintable(H().Prompts.Errors().first()));
            QCOMPARE(w.windowTitle(), QStringLiteral("VZR40-Config - ") + Txt::APP_UnNamed);
            QCOMPARE(pages->currentIndex(), 0);
            // The access-file label also stays as it was before the start.
            QCOMPARE(H().Text("Label_CurrentAccessFile"), Txt::APP_UnNamed);
        }
    }

    // A device or access-card file dropped on the window opens as it would
    // from the command line, after the question about a changed document;
    // other files are not taken.
    void dropFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("answer"); // -1: not asked, 0: No, 1: Yes
        QTest::addColumn<bool>("taken");
        QTest::newRow("device file") << "site.ddx" << false << -1 << true;
        QTest::newRow("device file, document changed, No") << "site.ddx" << true << 0 << true;
        QTest::newRow("device file, document changed, Yes") << "site.ddx" << true << 1 << true;
        QTest::newRow("card file, document changed") << "cards.acd" << true << -1 << true;
        QTest::newRow("other file") << "notes.txt" << false << -1 << false;
    }
    void dropFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, edit);
        QFETCH(int, answer);
        QFETCH(bool, taken);
        QVERIFY(H().MissingPort(1));
        const QString path = H().Folder.FilePath(name);
        // Card names get the card fixture and every other name the device fixture, so "notes.txt"
        // holds device data and is refused by its name alone.
        const QString fixture = name.endsWith(QLatin1String(".acd")) ? QStringLiteral(VZR40_TEST_DATA "/windows_cards.acd")
                                                                     : QStringLiteral(VZR40_TEST_DATA "/windows_device.ddx");
        QVERIFY(QFile::copy(fixture, path));
        TMainForm &w = H().ShowWindow();
        // The window must accept drops before any drag is sent.
        QVERIFY(w.acceptDrops());
        if (edit)
            QTest::keyClicks(H().Find<QLineEdit>("Edit_ProjectName"), QStringLiteral("North"));
        // Where a Yes answer saves the changed document before the dropped file opens.
        const QString saved = H().Folder.FilePath(QStringLiteral("saved.ddx"));
        if (answer >= 0)
            H().Prompts.AnswerYesNo(answer == 1);
        if (answer == 1)
            H().Prompts.AnswerSaveFile(saved);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The enter event decides whether the file is taken; for a refused file no drop is sent.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        if (!taken)
            return;
        // The drop itself, taken once the enter was accepted.
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QVERIFY(drop.isAccepted());

        const QString native = QDir::toNativeSeparators(path);
        if (name.endsWith(QLatin1String(".ddx"))) {
            // A device file becomes the document, so the title changes to its path.
            QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("VZR40-Config - ") + native, LinkWaitMs);
            QCOMPARE(H().Text("Edit_ProjectName"), QString::fromUtf8("R\u00E9sidence Z\u00FCrich"));
        } else {
            // A card file opens on the Access Control page and leaves the document in place.
            QTRY_COMPARE_WITH_TIMEOUT(H().Text("Label_CurrentAccessFile"), native, LinkWaitMs);
            QCOMPARE(H().Find<QTabWidget>("WorkPage")->currentWidget()->objectName(), QStringLiteral("Page_Access"));
            // The document keeps its typed name.
            QVERIFY(H().Text("Edit_ProjectName").endsWith(QLatin1String("North")));
        }
        // Only replacing a changed document asks to save: the card row has a changed document but
        // no question.
        int asked = 0;
        for (const auto &e : H().Prompts.Events())
            asked += e.Kind == TScriptedPrompts::TKind::Confirm && e.Text == Txt::APP_ConfirmFileSave;
        QCOMPARE(asked, answer >= 0 ? 1 : 0);
        // The save file exists only when Yes was answered.
        QCOMPARE(QFileInfo::exists(saved), answer == 1);
        QVERIFY(H().Prompts.Errors().isEmpty());
    }

    // The log viewer shows the lines gathered since it was last opened.
    void viewLogTwice()
    {
        // A linked station gives the log lines to read.
        QVERIFY2(StartLinkedStation(), qPrintable(H().Error()));
        TMainForm &w = H().ShowWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w.DeviceLinked(), LinkWaitMs);
        // Two openings, one after the other; each handler stores its lines in its own slot.
        QStringList shown[2];
        for (QStringList &lines : shown) {
            H().Dialogs.Expect(QStringLiteral("TViewLogForm"), [&lines](QWidget *Dialog) {
                QCOMPARE(Dialog->windowTitle(), QStringLiteral("View Log"));
                lines = ChildNamed<QPlainTextEdit>(*Dialog, "LogList")
                            ->toPlainText()
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                ChildNamed<QPushButton>(*Dialog, "Btn_OK")->click();
            });
            H().Trigger("MM_Help_ViewLog");
        }
        // The first opening must show something, or the comparison below would prove nothing.
        QVERIFY(!shown[0].isEmpty());
        // No line shown the second time may have been shown the first time.
        for (const QString &line : shown[1])
            QVERIFY2(!shown[0].contains(line), qPrintable(line));
    }

    // Upload is offered on every page but Access Control, Debug and Trace.
    void uploadButtonPerPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("upload");
        QTest::newRow("Information") << int(TWorkPage::Info) << true;
        QTest::newRow("Parameter") << int(TWorkPage::Param) << true;
        QTest::newRow("Advance") << int(TWorkPage::AdvParam) << true;
        QTest::newRow("Access Control") << int(TWorkPage::Access) << false;
        QTest::newRow("Room Table") << int(TWorkPage::RoomTable) << true;
        QTest::newRow("Debug") << int(TWorkPage::Debug) << false;
        QTest::newRow("Trace") << int(TWorkPage::Trace) << false;
    }
    void uploadButtonPerPage()
    {
        QFETCH(int, page);
        QFETCH(bool, upload);
        QVERIFY(H().MissingPort(1));
        H().ShowWindow();
        // From a page with Upload and from one without.
        for (const TWorkPage from : {TWorkPage::Info, TWorkPage::Trace}) {
            H().ShowPage(from);
            H().ShowPage(TWorkPage(page));
            // TabOf gives the tab index of a page.
            QCOMPARE(H().Find<QTabWidget>("WorkPage")->currentIndex(), H().TabOf(TWorkPage(page)));
            QCOMPARE(Shown("Btn_Upload"), upload);
        }
    }

    // The next and the previous page by keyboard from wherever the focus
    // is in the window, round from the last page to the first.
    void pagesByKeyboard_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        // Modifiers are stored as int so they fit a data column.
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+Tab on the Upload button") << "Btn_Upload" << 0 << int(Qt::Key_Tab) << ctrl << 1;
        // Ctrl+Shift+Tab arrives as Backtab; from the first page it goes round to index 6, the
        // last of the seven pages.
        QTest::newRow("Ctrl+Shift+Tab round to the last") << "Btn_Upload" << 0 << int(Qt::Key_Backtab) << ctrlShift << 6;
        QTest::newRow("Ctrl+Tab round to the first") << "WorkPage" << 6 << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+PgDown in a field") << "Edit_ProjectName" << 0 << int(Qt::Key_PageDown) << ctrl << 1;
        QTest::newRow("Ctrl+PgUp") << "WorkPage" << 3 << int(Qt::Key_PageUp) << ctrl << 2;
    }
    void pagesByKeyboard()
    {
        QFETCH(QString, focus);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        QVERIFY(H().MissingPort(1));
        H().ShowWindow();
        // The window must be active for the key to reach the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(&H().Window()));
        auto *pages = H().Find<QTabWidget>("WorkPage");
        pages->setCurrentIndex(from);
        QWidget *target = H().Find<QWidget>(focus.toLatin1().constData());
        target->setFocus();
        // The key goes to the focused widget, showing the page switch works from there.
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pages->currentIndex(), to);
    }

private:
    // Like StartLinkedStation, but with the station on COM7 and default options.
    bool StartLinkedStation7()
    {
        H().Prompts.AnswerYesNo(false);
        return H().StartSim(7);
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
