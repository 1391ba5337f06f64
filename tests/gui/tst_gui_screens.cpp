/*
 * Drives the real main window through a shared harness whose simulator holds one door station,
 * then checks that no visible text is cut. The harness is made once in initTestCase, and Qt runs
 * the test slots in declaration order, so each test inherits the window, language and simulator
 * state the one before left behind. Collect is the single gathering point: it settles layouts,
 * saves a screenshot and appends each cut text from CutTexts as "<where>: <text>". Most tests
 * gather every problem first and fail once at the end, so one run reports all cut texts together.
 */
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplashScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/config.h"
#include "gui/dialogs/card_input_form.h"
#include "gui/dialogs/card_view_form.h"
#include "gui/dialogs/comm_setting_form.h"
#include "gui/gui_harness.h"
#include "gui/widgets/link_status_bar.h"
#include "gui/main_form.h"
#include "gui/dialogs/mcard_setting_form.h"
#include "gui/screen_check.h"
#include "gui/dialogs/splash_form.h"
#include "gui/dialogs/view_log_form.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_str.h"
#include "workspace/card_view.h"
#include "workspace/device_card_page.h"
#include "workspace/link_session.h"
#include "workspace/workspace.h"

// The windows as a person sees them. In every language, the ten of the menu
// and Chinese chosen through Config.xml, every page and inner page of the
// main window and every dialog shows its captions, labels, buttons and
// column heads whole: the list of cut texts is empty. With
// $VZR40_SCREENSHOT_DIR set, each is also saved there as a PNG to be looked
// at.
class TestGuiScreens : public QObject {
    Q_OBJECT

    TGuiHarness *FH = nullptr;

    // The dialog logic objects are built from this workspace's context and card operations, as the
    // page itself builds them.
    TDeviceWorkspace &Workspace() { return FH->Window().DefDeviceWorkFrame()->Workspace(); }


    // QVERIFY in this helper returns from Collect only, so a failed save is recorded but the
    // caller still goes on with its other pages and dialogs.
    static void Collect(QWidget &Root, const QString &Where, QStringList &Problems)
    {
        SettleLayouts();
        QVERIFY(SaveScreen(Root, Where));
        for (const QString &cut : CutTexts(Root))
            Problems << QStringLiteral("%1: %2").arg(Where, cut);
    }

    // A modal dialog made anew in the current language, as its page makes
    // it, then checked and closed.
    template <class TForm, class TLogic>
    void CheckDialog(TLogic &Logic, const char *Name, const QString &Where, QStringList &Problems)
    {
        // The count taken before Expect is the target. With 0 waiting, Expect raises it to 1, and
        // the wait below passes only when it falls back to 0, once the watcher has matched this
        // form.
        const int waiting = FH->Dialogs.Waiting();
        FH->Dialogs.Expect(QLatin1String(Name), [](QWidget *) {});
        TForm form(FH->Prompts, &FH->Window(), Logic);
        form.setWindowModality(Qt::ApplicationModal);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The watcher has seen it before it closes.
        QTRY_COMPARE_WITH_TIMEOUT(FH->Dialogs.Waiting(), waiting, LinkWaitMs);
        Collect(form, Where, Problems);
        // Rejecting rather than accepting closes the dialog without applying anything to the
        // workspace.
        form.reject();
    }

    // Reads the door station into the window, answering the new-device
    // question.
    void ShowAndRead()
    {
        // Counting the infos first means the wait below passes only on a message that arrives
        // after this show, not on one left from an earlier read.
        const qsizetype before = FH->Prompts.Infos().size();
        // This is set before ShowWindow so the answer is ready when the read asks.
        FH->Prompts.AnswerYesNo(true);
        FH->ShowWindow();
        // "Upload success!" in the language the window starts in.
        QTRY_VERIFY_WITH_TIMEOUT(FH->Prompts.Infos().size() > before, LinkWaitMs);
        QCOMPARE(FH->Prompts.Infos().last(), Txt::APP_UploadSucc);
        // The read counts as finished only when status panel 1 shows the linked image. Later tests
        // rely on that panel.
        QTRY_COMPARE_WITH_TIMEOUT(FH->Window().LinkBar().PanelImage(1), int(TLinkStatusBar::ImageDeviceLinked), LinkWaitMs);
    }

private slots:
    // One window for all languages, read from the simulator.
    void initTestCase()
    {
        // Every later test relies on this single harness and the window it opens. The simulator
        // state is set before the first read, so the window loads these names and 132 cards.
        FH = new TGuiHarness;
        QVERIFY(FH->Folder.IsValid());
        QVERIFY2(FH->StartSim(1), qPrintable(FH->Error()));
        TSimState state = FH->Sim().State();
        state.ProjectName = "Riverside Court";
        state.DeviceName = "Block C";
        state.Cards = GeneratedCards(132);
        FH->Sim().SetState(state);
        ShowAndRead();
    }
    void cleanupTestCase()
    {
        // The problems are read while the harness still exists. The check comes after delete so
        // the window and simulator are freed even when it fails.
        const QString problems = FH->Problems();
        delete FH;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The check itself sees a text that does not fit, of every kind it
    // looks at.
    void checkSeesCutTexts()
    {
        // The widgets are given their narrow sizes only after the window is exposed, so the check
        // runs on laid-out widgets.
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        auto *label = new QLabel(QStringLiteral("A caption far too long for its label"), &root);
        auto *button = new QPushButton(QStringLiteral("A button far too long"), &root);
        auto *wrapped = new QLabel(QStringLiteral("A wrapped caption with many more words than two short lines hold"), &root);
        wrapped->setWordWrap(true);
        auto *combo = new QComboBox(&root);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->addItem(QStringLiteral("An entry far too long"));
        auto *filter = new QLineEdit(&root);
        filter->setObjectName(QStringLiteral("Edit_Filter"));
        filter->setPlaceholderText(QStringLiteral("A hint far too long for its box"));
        auto *grid = new QTableView(&root);
        QStandardItemModel model(1, 3);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("No."), QStringLiteral("A column head far too long"), QStringLiteral("Last")});
        grid->setModel(&model);
        for (QWidget *w : std::initializer_list<QWidget *>{label, wrapped, button, combo, filter, grid})
            layout->addWidget(w);
        root.resize(400, 300);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        label->setFixedWidth(40);
        // At 120 px wide, two lines are too few for this caption, so its last words are cut.
        wrapped->setFixedSize(120, wrapped->fontMetrics().lineSpacing() * 2);
        button->setFixedWidth(40);
        combo->setFixedWidth(40);
        filter->setFixedWidth(60);
        // Only section 1 is narrowed. "No." keeps its default width and must not be reported,
        // which guards against false alarms.
        grid->horizontalHeader()->resizeSection(1, 30);
        SettleLayouts();
        const QString cut = CutTexts(root).join(QLatin1Char('\n'));
        QVERIFY2(cut.contains(QLatin1String("far too long for its label")), qPrintable(cut));
        QVERIFY2(cut.contains(QLatin1String("than two short lines hold")), qPrintable(cut));
        QVERIFY2(cut.contains(QLatin1String("A button far too long")), qPrintable(cut));
        QVERIFY2(cut.contains(QLatin1String("An entry far too long")), qPrintable(cut));
        // A line edit's hint is reported under its object name, and a header under "column" with
        // the quoted text.
        QVERIFY2(cut.contains(QLatin1String("Edit_Filter hint")), qPrintable(cut));
        QVERIFY2(cut.contains(QLatin1String("column \"A column head far too long\"")), qPrintable(cut));
        QVERIFY2(!cut.contains(QLatin1String("\"No.\"")), qPrintable(cut));
    }

    // "code" is written to Config.xml for restarts. "item" is the menu action's object name. Rows
    // run in order, so the Chinese rows come last and Traditional Chinese is still active when the
    // next test starts.
    void everyLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("item");
        QTest::newRow("English") << "ENU" << "MM_Setting_Language_English";
        QTest::newRow("French") << "FRA" << "MM_Setting_Language_French";
        QTest::newRow("German") << "DEU" << "MM_Setting_Language_German";
        QTest::newRow("Italian") << "ITA" << "MM_Setting_Language_Italian";
        QTest::newRow("Portuguese") << "PTG" << "MM_Setting_Language_Portuguese";
        QTest::newRow("Spanish") << "ESP" << "MM_Setting_Language_Spanish";
        QTest::newRow("Turkish") << "TRK" << "MM_Setting_Language_Turkish";
        QTest::newRow("Slovak") << "SKY" << "MM_Setting_Language_Slovak";
        QTest::newRow("Russian") << "RUS" << "MM_Setting_Language_Russian";
        QTest::newRow("Czech") << "CSY" << "MM_Setting_Language_Czech";
        // No menu item: the window starts again on Config.xml naming them.
        QTest::newRow("Simplified Chinese") << "CHS" << "";
        QTest::newRow("Traditional Chinese") << "CHT" << "";
    }
    void everyLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, item);
        // Each restart reads the device again, so ShowAndRead's success check compares against the
        // text in the new language.
        if (item.isEmpty()) {
            FH->CloseWindow();
            FH->Folder.WriteConfig(1, code);
            ShowAndRead();
        } else {
            FH->Trigger(item.toLatin1().constData());
        }
        TMainForm &w = FH->Window();
        // A language must not widen the main window beyond its fixed client width.
        QCOMPARE(w.size().width(), TMainForm::ClientWidth);
        // Txt::APP_Device is read after the switch, so this wait passes only once the status bar
        // has taken the new language.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelText(1), Txt::APP_Device, LinkWaitMs);

        QStringList problems;
        auto *pages = FH->Find<QTabWidget>("WorkPage");
        QVERIFY(pages);
        // A page without inner tabs is collected once as "<page>_<code>". A page with inner tabs
        // is collected once per inner tab, numbered from 1: the third inner tab in German gives
        // "<page>_3_DEU". The whole window is collected each time, not only the page.
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            const QString pageName = pages->widget(page)->objectName();
            const QList<QTabWidget *> pagers = pages->widget(page)->findChildren<QTabWidget *>();
            if (pagers.isEmpty())
                Collect(w, QStringLiteral("%1_%2").arg(pageName, code), problems);
            for (QTabWidget *pager : pagers) {
                for (int inner = 0; inner < pager->count(); ++inner) {
                    pager->setCurrentIndex(inner);
                    Collect(w, QStringLiteral("%1_%2_%3").arg(pageName).arg(inner + 1).arg(code), problems);
                }
                // Inner and outer tabs go back to index 0 so the next language starts from the
                // same view.
                pager->setCurrentIndex(0);
            }
        }
        pages->setCurrentIndex(0);
        SettleLayouts();
        // This screenshot of the first page is saved without another cut check.
        QVERIFY(SaveScreen(w, QStringLiteral("main_") + code));

        TCommSettingForm com(FH->Prompts, &w);
        com.show();
        QVERIFY(QTest::qWaitForWindowExposed(&com));
        Collect(com, QStringLiteral("com_setting_") + code, problems);
        com.close();
        // The same dialog on a device server.
        const bool usedNetwork = ConfigUseNetwork;
        const QString usedAddress = ConfigNetAddress;
        ConfigUseNetwork = true;
        ConfigNetAddress = QStringLiteral("rfc2217://ds-block-c.example.net:4001");
        TCommSettingForm net(FH->Prompts, &w);
        net.show();
        QVERIFY(QTest::qWaitForWindowExposed(&net));
        Collect(net, QStringLiteral("com_setting_network_") + code, problems);
        net.close();
        ConfigUseNetwork = usedNetwork;
        ConfigNetAddress = usedAddress;

        TWorkspaceContext &context = Workspace().Context();
        TCardOperations &cards = Workspace().Cards();
        TCardInputLogic input(context, cards);
        CheckDialog<TAccessCardInputForm>(input, "TAccessCardInputForm", QStringLiteral("card_input_") + code,
                                          problems);
        QString add;
        QString del;
        // ViewCards fills add and del and returns the card list read from the device. The
        // master-card and card-view logic both take these two strings.
        const auto list = Workspace().DeviceCardPage().ViewCards(add, del);
        QVERIFY(list.has_value());
        TMasterCardLogic master(context, cards, add, del);
        CheckDialog<TMCardSettingForm>(master, "TMCardSettingForm", QStringLiteral("master_card_") + code, problems);
        // Each mode gets its own logic and dialog. The screenshot name carries the mode's integer
        // value.
        for (const TCardViewMode mode : {TCardViewMode::View, TCardViewMode::Delete, TCardViewMode::Download}) {
            TCardViewLogic view(context, cards, mode, add, del);
            view.SetCardList(*list);
            CheckDialog<TCardViewForm>(view, "TCardViewForm",
                                       QStringLiteral("card_view_%1_%2").arg(int(mode)).arg(code), problems);
        }
        // Every page and dialog of this language has been seen before this single failure report.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A converter that takes nothing: the open port's reason fits a status
    // bar as wide as the window, in English and in a long language.
    void converterTakesNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("English") << "MM_Setting_Language_English";
        QTest::newRow("German") << "MM_Setting_Language_German";
        QTest::newRow("Russian") << "MM_Setting_Language_Russian";
    }
    void converterTakesNothing()
    {
        QFETCH(QString, item);
        // The language is switched on the shared window. The standalone bar below picks it up
        // through ApplyLanguage.
        FH->Trigger(item.toLatin1().constData());
        // The status is built by hand, with the port open but stalled, so no device is needed.
        // Panel 0 must show the open-port image and panel 2 the full reason.
        TLinkStatus stalled;
        stalled.PortOpen = true;
        stalled.PortReason = Txt::APP_PortStalled.arg(QStringLiteral("COM1 (/dev/ttyUSB0)"));
        stalled.PortAdvice = Txt::APP_PortAdviceStalled;
        TLinkStatusBar bar;
        // The bar is as wide as the main window's client area, so it has the same room as in the
        // window.
        bar.setFixedWidth(TMainForm::ClientWidth);
        bar.ApplyLanguage();
        bar.ShowStatus(stalled);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.PanelImage(0), int(TLinkStatusBar::ImagePortOpen));
        QCOMPARE(bar.PanelText(2), stalled.PortReason);
        QStringList problems;
        // The data tag names the screenshot, for example "status_stalled_German".
        Collect(bar, QStringLiteral("status_stalled_") + QString::fromLatin1(QTest::currentDataTag()), problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Unplugged: the status bar says why the port is not open, in full.
    void portGone()
    {
        // English is chosen because the check below looks for an English phrase. The simulator
        // stays unplugged for the rest of the run.
        FH->Trigger("MM_Setting_Language_English");
        FH->Sim().Unplug();
        TMainForm &w = FH->Window();
        QTRY_VERIFY_WITH_TIMEOUT(w.LinkBar().PanelText(2).contains(QStringLiteral("no such port")), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelImage(0), int(TLinkStatusBar::ImagePortClosed), LinkWaitMs);
        // With the port gone, the serial label falls back to the unknown text.
        QCOMPARE(FH->Text("Label_Serial"), Txt::APP_Unknown);
        QStringList problems;
        Collect(w, QStringLiteral("main_unplugged"), problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void logAndSplash()
    {
        // The log dialog shows the lines taken from the link session. It and the splash are only
        // saved as screenshots and are not checked for cut texts.
        TViewLogForm log(FH->Prompts, &FH->Window());
        log.SetLines(FH->Window().LinkSession().TakeLogLines());
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QVERIFY(SaveScreen(log, QStringLiteral("view_log")));

        TSplashForm splash(false);
        QVERIFY(SaveScreen(*splash.SplashScreen(), QStringLiteral("splash")));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestGuiScreens)
#include "tst_gui_screens.moc"
