/*
 * Checks that the override cursor shows the wait shape while a window operation runs and is normal
 * whenever one of its messages, questions or file dialogs waits for the user. Each operations row
 * starts a simulated door station, fills it and waits until the first read ends. It then clears
 * the prompts, opens the row's page and scripts the row's answers or fault. Prompts.OnEvent
 * records the cursor at every waiting prompt and at every Busy event with value 1 during the
 * button's click. qtBoxes repeats the check with real QMessageBoxes answered through the Dialogs
 * expectations.
 */
#include <QtTest>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include "gui/filled_station.h"
#include "gui/gui_harness.h"
#include "gui/pages/work_frame.h"
#include "workspace/workspace.h"

// The busy cursor of the window's operations: up while an operation works,
// down while any message, question or file dialog of it waits for a click.
class TestBusyCursor : public TGuiTestCase {
    Q_OBJECT

    using TKind = TScriptedPrompts::TKind;

    static bool WaitsForUser(TKind Kind)
    {
        // Busy and any other kinds are not counted, since they do not wait for a click.
        return Kind == TKind::Error || Kind == TKind::Info || Kind == TKind::Confirm || Kind == TKind::ConfirmCancel
            || Kind == TKind::OpenFile || Kind == TKind::SaveFile;
    }

    static QString Cursor()
    {
        const QCursor *cursor = QApplication::overrideCursor();
        // "cursor" plus the shape as a number, e.g. "cursor 3" for Qt::WaitCursor, or "normal"
        // when no override cursor is set.
        return cursor ? QStringLiteral("cursor %1").arg(int(cursor->shape())) : QStringLiteral("normal");
    }

private slots:
    void operations_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<QString>("box");
        QTest::newRow("Upload") << int(TWorkPage::Info) << -1 << "Btn_Upload" << false << "" << false << "info";
        QTest::newRow("Tags download") << int(TWorkPage::Info) << -1 << "Btn_DownloadTags" << false << "" << false << "info";
        QTest::newRow("Parameter download") << int(TWorkPage::Param) << -1 << "Btn_ParameterDownload" << false << "" << false << "info";
        // Same button as the row above, but with the simulator fault set, so an error box is
        // expected instead of an info box.
        QTest::newRow("Refused download") << int(TWorkPage::Param) << -1 << "Btn_ParameterDownload" << false << "" << true << "error";
        QTest::newRow("Advance download") << int(TWorkPage::AdvParam) << -1 << "Btn_AdvParameterDownload" << false << "" << false << "info";
        QTest::newRow("Room table download") << int(TWorkPage::RoomTable) << -1 << "Btn_DownloadRoomTable" << false << "" << false << "info";
        QTest::newRow("Card backup") << int(TWorkPage::Access) << 0 << "Btn_BackupAccess" << false << "cards.acd" << false << "info";
        QTest::newRow("Card clear") << int(TWorkPage::Access) << 0 << "Btn_ClearCard" << true << "" << false << "info";
    }
    void operations()
    {
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(QString, button);
        QFETCH(bool, answerYes);
        QFETCH(QString, saveAs);
        QFETCH(bool, noAnswer);
        QFETCH(QString, box);

        QVERIFY2(H().StartSim(1), qPrintable(H().Error()));
        H().Sim().SetState(FilledStation(H().Sim().State()));
        H().Prompts.AnswerYesNo(true);
        H().ShowWindow();
        QTRY_COMPARE_WITH_TIMEOUT(H().Text("Edit_ProjectName"), QStringLiteral("Riverside Court"), LinkWaitMs);
        TDeviceWorkspace &workspace = H().Window().DefDeviceWorkFrame()->Workspace();
        QTRY_VERIFY_WITH_TIMEOUT(!workspace.OperationRunning(), LinkWaitMs);
        // Cleared so messages from the first read do not count toward this row.
        H().Prompts.Clear();

        H().ShowPage(TWorkPage(page));
        if (subPage >= 0)
            H().Find<QTabWidget>("AccessPager")->setCurrentIndex(subPage);
        if (answerYes)
            H().Prompts.AnswerYesNo(true);
        if (!saveAs.isEmpty())
            H().Prompts.AnswerSaveFile(H().Folder.FilePath(saveAs));
        if (noAnswer) {
            TSimFaults faults;
            faults.DropAck = 1;
            H().Sim().SetFaults(faults);
        }

        // The cursor as each question was asked and as each operation began.
        QStringList atBox;
        QStringList atBusy;
        // The lambda captures the two local lists by reference, so it is installed only around the
        // click.
        H().Prompts.OnEvent = [&](const TScriptedPrompts::TEvent &Event) {
            if (WaitsForUser(Event.Kind))
                atBox << QStringLiteral("%1: %2").arg(Event.Text, Cursor());
            else if (Event.Kind == TKind::Busy && Event.Value == 1)
                atBusy << Cursor();
        };
        H().Find<QPushButton>(button.toLatin1().constData())->click();
        // Removed right away so no later event writes into lists that no longer exist.
        H().Prompts.OnEvent = nullptr;

        // The row's box column decides whether errors or infos must hold the operation's result;
        // on failure every message is printed.
        const QStringList said = box == QLatin1String("error") ? H().Prompts.Errors() : H().Prompts.Infos();
        QVERIFY2(!said.isEmpty(), qPrintable(H().Prompts.Messages().join(QLatin1Char('\n'))));
        QVERIFY(!atBusy.isEmpty());
        for (const QString &cursor : std::as_const(atBusy))
            QCOMPARE(cursor, QStringLiteral("cursor %1").arg(int(Qt::WaitCursor)));
        QVERIFY(!atBox.isEmpty());
        for (const QString &asked : std::as_const(atBox))
            QVERIFY2(asked.endsWith(QLatin1String(": normal")), qPrintable(asked));
        // After the operation no override cursor may remain.
        QCOMPARE(Cursor(), QStringLiteral("normal"));
    }

    // The same with the window's own boxes: the question about the door
    // station found, then Upload's success box, each answered by a click
    // while it shows.
    void qtBoxes()
    {
        QVERIFY2(H().StartSim(1), qPrintable(H().Error()));
        QStringList atBox;
        // Each call gives a handler that records the box's text with the cursor at that moment,
        // then clicks the given button.
        auto answer = [&atBox](QMessageBox::StandardButton Button) {
            return [&atBox, Button](QWidget *Dialog) {
                auto *box = qobject_cast<QMessageBox *>(Dialog);
                QVERIFY(box);
                atBox << QStringLiteral("%1: %2").arg(box->text(), Cursor());
                box->button(Button)->click();
            };
        };
        // Queued before the window shows: Yes for the question about the found station, then Ok
        // for Upload's success box.
        H().Dialogs.Expect(QStringLiteral("MessageBox"), answer(QMessageBox::Yes));
        H().Dialogs.Expect(QStringLiteral("MessageBox"), answer(QMessageBox::Ok));
        H().ShowWindow(true);
        QTRY_COMPARE_WITH_TIMEOUT(H().Text("Label_Serial"), QStringLiteral("0123456789"), LinkWaitMs);
        TDeviceWorkspace &workspace = H().Window().DefDeviceWorkFrame()->Workspace();
        // Waits both for the read to end and for both boxes to have been answered.
        QTRY_VERIFY_WITH_TIMEOUT(!workspace.OperationRunning() && atBox.size() == 2, LinkWaitMs);
        H().Dialogs.Expect(QStringLiteral("MessageBox"), answer(QMessageBox::Ok));
        H().Find<QPushButton>("Btn_Upload")->click();
        // Upload's box was answered inside click(), so three entries are there at once.
        QCOMPARE(atBox.size(), 3);
        for (const QString &asked : std::as_const(atBox))
            QVERIFY2(asked.endsWith(QLatin1String(": normal")), qPrintable(asked));
        QCOMPARE(Cursor(), QStringLiteral("normal"));
    }
};

QTEST_MAIN(TestBusyCursor)
#include "tst_busy_cursor.moc"
