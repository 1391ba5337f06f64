/*
 * Takes a screenshot of each of five page views in each language selectable from the menu, and
 * fails on any text that CutTexts finds cut. initTestCase reads a filled simulated station once
 * and waits for the upload success message and the linked image on the link bar. Each row triggers
 * its language menu item and waits for the bar's panel 1 to show Txt::APP_Device. It then shows
 * each view, settles the layouts, saves the screen under the view name and language code, and
 * collects cut texts from all views before failing.
 */
#include <QtTest>

#include <QTabWidget>

#include "gui/filled_station.h"
#include "gui/gui_harness.h"
#include "gui/widgets/link_status_bar.h"
#include "gui/main_form.h"
#include "gui/screen_check.h"
#include "l10n/language_str.h"

// The Information, Parameter, Advance and Room Table pages filled from the door station,
// in every language with a menu item: nothing cut, nothing squeezed. With
// $VZR40_SCREENSHOT_DIR set each is saved there to be looked at.
class TestGuiPageScreens : public QObject {
    Q_OBJECT

    TGuiHarness *FH = nullptr;

private slots:
    void initTestCase()
    {
        FH = new TGuiHarness;
        QVERIFY(FH->Folder.IsValid());
        QVERIFY2(FH->StartSim(1), qPrintable(FH->Error()));
        FH->Sim().SetState(FilledStation(FH->Sim().State()));
        FH->Prompts.AnswerYesNo(true);
        FH->ShowWindow();
        QTRY_VERIFY_WITH_TIMEOUT(FH->Prompts.Infos().contains(Txt::APP_UploadSucc), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(FH->Window().LinkBar().PanelImage(1), int(TLinkStatusBar::ImageDeviceLinked), LinkWaitMs);
    }
    void cleanupTestCase()
    {
        const QString problems = FH->Problems();
        delete FH;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void pagesFit_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << "MM_Setting_Language_English" << "ENU";
        QTest::newRow("French") << "MM_Setting_Language_French" << "FRA";
        QTest::newRow("German") << "MM_Setting_Language_German" << "DEU";
        QTest::newRow("Italian") << "MM_Setting_Language_Italian" << "ITA";
        QTest::newRow("Portuguese") << "MM_Setting_Language_Portuguese" << "PTG";
        QTest::newRow("Spanish") << "MM_Setting_Language_Spanish" << "ESP";
        QTest::newRow("Turkish") << "MM_Setting_Language_Turkish" << "TRK";
        QTest::newRow("Slovak") << "MM_Setting_Language_Slovak" << "SKY";
        QTest::newRow("Russian") << "MM_Setting_Language_Russian" << "RUS";
        QTest::newRow("Czech") << "MM_Setting_Language_Czech" << "CSY";
    }
    void pagesFit()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        FH->Trigger(item.toLatin1().constData());
        TMainForm &w = FH->Window();
        // The panel's text is what the test waits on to know the language switch has taken effect
        // before any page is captured.
        QTRY_COMPARE_WITH_TIMEOUT(w.LinkBar().PanelText(1), Txt::APP_Device, LinkWaitMs);
        auto *advance = FH->Find<QTabWidget>("AdvParamPager");
        const struct {
            TWorkPage Page;
            // Inner -1 leaves AdvParamPager on its current tab; 0 and 1 select its two inner tabs.
            int Inner;
            const char *Name;
        } shots[] = {{TWorkPage::Info, -1, "info"},
                     {TWorkPage::Param, -1, "param"},
                     {TWorkPage::AdvParam, 0, "advparam1"},
                     {TWorkPage::AdvParam, 1, "advparam2"},
                     {TWorkPage::RoomTable, -1, "roomtable"}};
        QStringList problems;
        for (const auto &shot : shots) {
            FH->ShowPage(shot.Page);
            if (shot.Inner >= 0)
                advance->setCurrentIndex(shot.Inner);
            // Layouts are settled first, so the screenshot and the cut check see final sizes.
            SettleLayouts();
            QVERIFY(SaveScreen(w, QStringLiteral("%1_%2").arg(QLatin1String(shot.Name), code)));
            // Problems from all views are gathered, so one run lists every cut text instead of
            // stopping at the first.
            for (const QString &cut : CutTexts(w))
                problems << QStringLiteral("%1: %2").arg(QLatin1String(shot.Name), cut);
        }
        // Back to Info, so the next language starts from the same page.
        FH->ShowPage(TWorkPage::Info);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestGuiPageScreens)
#include "tst_gui_page_screens.moc"
