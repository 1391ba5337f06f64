#include <QtTest>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSplashScreen>
#include <QTabBar>
#include <QTabWidget>

#include "gui/comm_setting_form.h"
#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/splash_form.h"
#include "gui/view_log_form.h"
#include "l10n/language_str.h"
#include "protocol/comm_thread.h"

// The windows as a person sees them. In every language with a menu item
// the main window's texts fit the fixed window: no label, button, group
// title, tab or menu is cut. With $VZR40_SCREENSHOT_DIR set, every window is
// also saved there as a PNG to be looked at.
class TestGuiScreens : public QObject {
    Q_OBJECT

    TGuiHarness *FH = nullptr;

    static void Save(QWidget &Widget, const QString &Name)
    {
        const QString dir = qEnvironmentVariable("VZR40_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(Widget.grab().save(dir + QLatin1Char('/') + Name + QStringLiteral(".png")));
    }

    // Controls whose text needs more room than they have.
    static QStringList Cut(QWidget &Root)
    {
        QStringList out;
        auto name = [](const QWidget *w) {
            return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        };
        for (const QLabel *l : Root.findChildren<QLabel *>()) {
            if (!l->isVisibleTo(&Root) || l->text().isEmpty())
                continue;
            const bool cut = l->wordWrap() ? l->heightForWidth(l->width()) > l->height()
                                           : l->minimumSizeHint().width() > l->width();
            if (cut)
                out << QStringLiteral("%1 \"%2\" (%3 px)").arg(name(l), l->text()).arg(l->width());
        }
        for (const QAbstractButton *b : Root.findChildren<QAbstractButton *>()) {
            if (b->isVisibleTo(&Root) && !b->text().isEmpty() && b->sizeHint().width() > b->width())
                out << QStringLiteral("%1 \"%2\" (%3 of %4 px)").arg(name(b), b->text()).arg(b->width()).arg(b->sizeHint().width());
        }
        for (const QGroupBox *g : Root.findChildren<QGroupBox *>()) {
            if (g->isVisibleTo(&Root) && g->minimumSizeHint().width() > g->width())
                out << QStringLiteral("%1 \"%2\"").arg(name(g), g->title());
        }
        for (const QTabBar *t : Root.findChildren<QTabBar *>()) {
            if (t->isVisibleTo(&Root) && t->sizeHint().width() > t->width())
                out << QStringLiteral("tabs of %1 (%2 of %3 px)").arg(name(t->parentWidget())).arg(t->width()).arg(t->sizeHint().width());
        }
        for (const QMenuBar *m : Root.findChildren<QMenuBar *>()) {
            if (m->sizeHint().width() > m->width())
                out << QStringLiteral("menu bar");
        }
        return out;
    }

private slots:
    // One window for all languages, read from the simulator.
    void initTestCase()
    {
        FH = new TGuiHarness;
        QVERIFY(FH->Folder.IsValid());
        QVERIFY2(FH->StartSim(1), qPrintable(FH->Error()));
        TSimState state = FH->Sim().State();
        state.ProjectName = "Riverside Court";
        state.DeviceName = "Block C";
        state.Cards = GeneratedCards(132);
        FH->Sim().SetState(state);
        FH->Prompts.AnswerYesNo(true);
        FH->ShowWindow();
        QTRY_VERIFY_WITH_TIMEOUT(FH->Prompts.Infos().contains(Txt::APP_UploadSucc), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(FH->Window().PanelImage(1), int(TMainForm::ImageDeviceLinked), LinkWaitMs);
    }
    void cleanupTestCase()
    {
        const QString problems = FH->Problems();
        delete FH;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void mainWindowFits_data()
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
    void mainWindowFits()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        FH->Trigger(item.toLatin1().constData());
        TMainForm &w = FH->Window();
        QCOMPARE(w.size().width(), TMainForm::ClientWidth);
        // Layouts settle on the next turn of the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(w.PanelText(1), Txt::APP_Device, LinkWaitMs);
        QCoreApplication::processEvents();
        Save(w, QStringLiteral("main_") + code);
        const QStringList cut = Cut(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Unplugged: the status bar says why the port is not open, in full.
    void portGone()
    {
        FH->Trigger("MM_Setting_Language_English");
        FH->Sim().Unplug();
        TMainForm &w = FH->Window();
        QTRY_VERIFY_WITH_TIMEOUT(w.PanelText(2).contains(QStringLiteral("no such port")), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.PanelImage(0), int(TMainForm::ImagePortClosed), LinkWaitMs);
        QCOMPARE(FH->Text("Label_Serial"), Txt::APP_Unknown);
        Save(w, QStringLiteral("main_unplugged"));
        const QStringList cut = Cut(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void dialogs()
    {
        FH->Trigger("MM_Setting_Language_English");
        TCommSettingForm com(FH->Prompts, &FH->Window());
        com.show();
        QVERIFY(QTest::qWaitForWindowExposed(&com));
        QVERIFY2(Cut(com).isEmpty(), qPrintable(Cut(com).join(QLatin1Char('\n'))));
        Save(com, QStringLiteral("com_setting"));

        TViewLogForm log(FH->Prompts, &FH->Window());
        log.SetLines(FH->Window().CommThread()->TakeLogLines());
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        Save(log, QStringLiteral("view_log"));

        TSplashForm splash(false);
        Save(*splash.SplashScreen(), QStringLiteral("splash"));
    }
};

QTEST_MAIN(TestGuiScreens)
#include "tst_gui_screens.moc"
