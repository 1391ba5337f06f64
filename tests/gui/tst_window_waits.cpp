#include <QtTest>

#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "gui/dialogs/qt_prompts.h"
#include "gui/gui_harness.h"
#include "gui/screen_check.h"
#include "gui/main_form.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_str.h"
#include "workspace/card_file_page.h"
#include "workspace/workspace.h"

// The window while a device operation waits for the door station's replies,
// against the simulator pacing its bytes at 9615 baud: its timers keep
// running during each exchange, and what runs then can neither close the
// window nor start a second operation.
namespace {

constexpr int StationCards = 60;

// The window's own Qt prompts (progress bar, repainting without input), the
// boxes answered at once.
class TAnsweringPrompts : public TQtPrompts {
public:
    QStringList Messages;
    std::optional<QString> File;
    void ShowError(const QString &Msg) override { Messages << QStringLiteral("error: ") + Msg; }
    void ShowInfo(const QString &Msg) override { Messages << Msg; }
    bool ConfirmYesNo(const QString &) override { return Answer; }
    TConfirmResult ConfirmYesNoCancel(const QString &) override { return TConfirmResult::No; }
    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &) override { return File; }
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &) override { return File; }
    bool Answer = false;
};

// A 10 ms timer beside a button's work, counting its ticks.
class TTicks {
public:
    std::function<void(int Tick)> OnTick;

    explicit TTicks()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            ++FTicks;
            if (OnTick)
                OnTick(FTicks);
        });
        FTimer.start();
    }
    int Count() const { return FTicks; }

private:
    QTimer FTimer;
    int FTicks = 0;
};

} // namespace

class TestWindowWaits : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiHarness> FH;
    TAnsweringPrompts FPrompts;
    std::unique_ptr<TMainForm> FWindow;
    QTemporaryDir FWork;

    QPushButton *Button(const char *Name) { return ChildNamed<QPushButton>(*FWindow, Name); }
    TDeviceWorkspace &Workspace() { return FWindow->DefDeviceWorkFrame()->Workspace(); }

    void ShowAccessDevicePage()
    {
        ChildNamed<QTabWidget>(*FWindow, "WorkPage")->setCurrentIndex(FWindow->DefDeviceWorkFrame()->TabOf(TWorkPage::Access));
        ChildNamed<QTabWidget>(*FWindow, "AccessPager")->setCurrentIndex(TCardFilePage::DevicePagerIndex);
    }

private slots:
    void init()
    {
        FH = std::make_unique<TGuiHarness>();
        QVERIFY(FH->Folder.IsValid());
        QVERIFY(FWork.isValid());
        FH->Folder.WriteConfig(1);
        TSimOptions options;
        options.Pace = true;
        QVERIFY2(FH->StartSim(1, options), qPrintable(FH->Error()));
        TSimState state;
        state.Cards = GeneratedCards(StationCards);
        FH->Sim().SetState(state);
        FH->Folder.StartUp();
        FPrompts.Messages.clear();
        FPrompts.Answer = false;
        FWindow = std::make_unique<TMainForm>(&FPrompts);
        TDefDeviceWorkFrame &frame = *FWindow->DefDeviceWorkFrame();
        FPrompts.SetMainWindow(FWindow.get());
        FPrompts.SetProgressControls(frame.ProgressBar(), frame.Label_UploadTip());
        FWindow->show();
        QTRY_VERIFY_WITH_TIMEOUT(FWindow->DeviceLinked() && Workspace().Device().Serial() == state.Serial,
                                 LinkWaitMs);
        FH->Sim().ClearReceived();
    }
    void cleanup()
    {
        FWindow.reset();
        const QString problems = FH->Problems();
        FH.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Upload, a card backup and a restore: the timer ticks several times an
    // exchange (the paced exchanges take 30 to 130 ms). A window that waited
    // blocked let it tick about once an exchange, between them.
    void timersRunWhileWaiting_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("Upload") << "Btn_Upload" << Txt::APP_UploadSucc;
        QTest::newRow("card backup") << "Btn_BackupAccess" << Txt::APP_BackupComplete;
        QTest::newRow("card restore") << "Btn_RestoreAccess" << Txt::APP_RestoreSucc;
    }
    void timersRunWhileWaiting()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        ShowAccessDevicePage();
        const QString file = FWork.filePath(QStringLiteral("cards.acd"));
        TCardList cards;
        for (const TSimCard &c : GeneratedCards(StationCards))
            cards.push_back({c.CardNo, c.UserCode, QString()});
        TDevice_VZR40::SaveCardList(cards, QString(), QString(), file);
        FPrompts.File = file;
        FPrompts.Answer = true;
        // The card view before a restore, confirmed as soon as it shows.
        const bool restore = button == QLatin1String("Btn_RestoreAccess");
        if (restore)
            FH->Dialogs.Expect(QStringLiteral("TCardViewForm"), [](QWidget *View) {
                static_cast<QDialog *>(View)->accept();
            });

        TTicks ticks;
        Button(qPrintable(button))->click();
        QVERIFY2(FPrompts.Messages.size() == 1 && FPrompts.Messages[0].startsWith(message),
                 qPrintable(FPrompts.Messages.join(QLatin1String("; "))));
        const int frames = int(FH->Sim().ReceivedFrames().size());
        QVERIFY2(ticks.Count() >= 2 * frames,
                 qPrintable(QStringLiteral("%1 ticks during %2 exchanges").arg(ticks.Count()).arg(frames)));
        QCOMPARE(FH->Dialogs.Waiting(), 0);
    }

    // What a timer run during a wait asks for: closing the window is refused
    // while the operation runs, a second Upload does not start; the running
    // Upload completes alone and the window closes afterwards.
    void nothingBreaksInDuringAWait_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("close the window") << "close";
        QTest::newRow("Upload again") << "upload";
    }
    void nothingBreaksInDuringAWait()
    {
        QFETCH(QString, action);
        bool done = false;
        bool visibleAfter = false;
        TTicks ticks;
        ticks.OnTick = [&](int) {
            if (done || !Workspace().OperationRunning())
                return;
            done = true;
            if (action == QLatin1String("close"))
                FWindow->close();
            else
                Button("Btn_Upload")->click();
            visibleAfter = FWindow->isVisible();
        };
        Button("Btn_Upload")->click();
        QVERIFY(done);
        QVERIFY(visibleAfter);
        QVERIFY(FWindow->isVisible());
        QCOMPARE(FPrompts.Messages, QStringList {Txt::APP_UploadSucc});
        // One Upload's commands: each one once.
        QList<int> codes;
        for (const auto &frame : FH->Sim().ReceivedFrames())
            codes << frame.Code;
        QCOMPARE(codes.count(0x31), 1);
        QCOMPARE(Workspace().OperationRunning(), false);
        FPrompts.Answer = false;
        FWindow->close();
        QVERIFY(!FWindow->isVisible());
    }

    // Deleting every card in the card view: the progress bar counts them
    // while the dialog keeps repainting over the window.
    void cardViewDeleteShowsProgress()
    {
        ShowAccessDevicePage();
        FPrompts.Answer = true;
        auto *bar = FWindow->DefDeviceWorkFrame()->ProgressBar();
        QPointer<QDialog> view;
        int seenAt = -1;
        int seenMax = 0;
        bool shot = false;
        // The dialog's buttons pressed outside the ticking timer's slot: a
        // timer does not tick again while its own slot runs.
        FH->Dialogs.Expect(QStringLiteral("TCardViewForm"), [&](QWidget *Dialog) {
            view = static_cast<QDialog *>(Dialog);
            ChildNamed<QPushButton>(*view, "Btn_SelAll")->click();
            ChildNamed<QPushButton>(*view, "Btn_Delete")->click();
            view->accept();
        });
        TTicks ticks;
        ticks.OnTick = [&](int) {
            if (!view)
                return;
            if (bar->isVisible() && bar->value() > 0 && bar->value() < bar->maximum() && seenAt < 0) {
                seenAt = bar->value();
                seenMax = bar->maximum();
            }
            if (!shot && bar->isVisible() && bar->value() >= bar->maximum() / 2) {
                shot = true;
                QPixmap screen = FWindow->grab();
                QPainter painter(&screen);
                painter.drawPixmap(view->geometry().topLeft() - FWindow->geometry().topLeft(), view->grab());
                painter.end();
                SaveScreen(*FWindow, QStringLiteral("window_waits_card_view_delete"));
                const QString dir = qEnvironmentVariable("VZR40_SCREENSHOT_DIR");
                if (!dir.isEmpty())
                    screen.save(dir + QStringLiteral("/window_waits_card_view_delete_over.png"));
            }
        };
        const int before = int(FH->Sim().ReceivedFrames().size());
        Button("Btn_DeleteAccess")->click();
        QVERIFY(view.isNull() || !view->isVisible());
        QCOMPARE(FH->Sim().State().Cards.size(), 0);
        QVERIFY2(seenAt > 0, "the progress bar was not seen counting");
        QCOMPARE(seenMax, StationCards);
        QVERIFY(!bar->isVisible());
        const int frames = int(FH->Sim().ReceivedFrames().size()) - before;
        QVERIFY2(ticks.Count() >= 2 * frames,
                 qPrintable(QStringLiteral("%1 ticks during %2 exchanges").arg(ticks.Count()).arg(frames)));
    }
};

QTEST_MAIN(TestWindowWaits)
#include "tst_window_waits.moc"
