/*
 * Drives the Device Operation sub-page buttons against the door-station simulator and, for each
 * case, checks the card-command frames the simulator received in order, the scripted prompt
 * messages, and the station's cards or the files on disk. Each case begins with Start, which links
 * a simulated station, waits for the summary label to show its card count, and then clears the
 * received frames and prompts. After that, only traffic from the button under test is compared.
 * Dialogs are answered by H().Dialogs.Expect callbacks, which run while the dialog is up, before
 * the button's click returns. The unplugged case uses TWatcher and When to pull the station off
 * the bus from a second thread once a byte or card-count threshold is crossed.
 */
#include <QtTest>

#include <atomic>
#include <thread>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "l10n/language_str.h"
#include "workspace/card_ops.h"

// The Device Operation sub-page of the Access Control page with its three
// dialogs, against the simulator: each button's commands and message, the
// reader in the two scanning dialogs, and a door station pulled off the bus
// in the middle of a transfer.
namespace {

// Card count Start gives the simulator by default; deleteCard, viewCard and inputDialogRefusals
// compare row counts, the count label and the station's size against it.
constexpr int StationCards = 20;

// Wraps a brace list as a QList<int>, so expected frame-code sequences can be written inline and
// stored in QTest data columns.
QList<int> Codes(std::initializer_list<int> List)
{
    return QList<int>(List);
}

// Turns the simulator's cards into the TCardList form LoadCardList returns, with the third field
// left empty, so a file on disk can be compared with the station's state in order.
TCardList CardsOf(const QList<TSimCard> &Cards)
{
    TCardList out;
    for (const TSimCard &c : Cards)
        out.push_back({c.CardNo, c.UserCode, QString()});
    return out;
}

// Builds Count cards numbered upward from From, zero-padded to eight digits, all with user code
// "04"; for example, Numbered(3, 4000000) gives 04000000, 04000001 and 04000002.
TCardList Numbered(int Count, int From)
{
    TCardList out;
    for (int i = 0; i < Count; ++i)
        out.push_back({QStringLiteral("%1").arg(From + i, 8, 10, QLatin1Char('0')), QStringLiteral("04"), QString()});
    return out;
}

// Reads a card file and drops the two master-card values that LoadCardList fills through its out
// parameters, keeping only the card list.
TCardList LoadCards(const QString &File)
{
    QString add;
    QString del;
    return TDevice_VZR40::LoadCardList(File, add, del);
}

} // namespace

// QtTest runs only the private slots as test functions; the helpers above them are called from
// those slots.
class TestPageAccessDevice : public TGuiTestCase {
    Q_OBJECT


    QPushButton *Button(const char *Name) { return H().Find<QPushButton>(Name); }
    // Searches by object name under the given dialog; it is static so the capture-less lambda in
    // unplugged can use it.
    template <class T>
    static T *Child(QWidget *Dialog, const char *Name)
    {
        return ChildNamed<T>(*Dialog, Name);
    }

    // The card commands the simulator received since the last ClearReceived.
    QList<int> CardCodes()
    {
        QList<int> out;
        // Keeps only codes 0xC0 through 0xC9, in the order they arrived, so other traffic on the
        // link does not enter the expected sequences.
        for (const auto &frame : H().Sim().ReceivedFrames())
            if (frame.Code >= 0xC0 && frame.Code <= 0xC9)
                out << frame.Code;
        return out;
    }
    // Returns a copy with every occurrence of Code removed; it is used to drop 0xC8, whose count
    // depends on how many timer ticks fall before the card is presented.
    static QList<int> Without(QList<int> Codes, int Code)
    {
        Codes.removeAll(Code);
        return Codes;
    }

    QList<TSimCard> StationState() { return H().Sim().State().Cards; }

    // A door station with Cards cards, linked and its card summary read,
    // the Device Operation sub-page in front and nothing received yet.
    bool Start(int Cards = StationCards, TSimOptions Options = {})
    {
        // The count is set on the caller's Options, so other settings such as Pace reach the
        // simulator together with it.
        Options.Cards = Cards;
        // A No is queued before linking, so a Yes/No question raised while the window comes up has
        // an answer.
        H().Prompts.AnswerYesNo(false);
        if (!H().StartSim(1, Options))
            return false;
        H().ShowWindow();
        // The label reaching the requested count shows that the link is up and the summary has
        // been read; if that takes longer than LinkWaitMs, Start returns false and the caller
        // reports H().Error().
        if (!QTest::qWaitFor([this, Cards] { return H().Text("Label_AccessCardNumber") == QString::number(Cards); },
                             LinkWaitMs))
            return false;
        H().ShowPage(TWorkPage::Access);
        H().Find<QTabWidget>("AccessPager")->setCurrentIndex(0);
        // Frames and prompts are cleared last, so the summary read and any startup question do not
        // appear in a test's expected codes or messages.
        H().Sim().ClearReceived();
        H().Prompts.Clear();
        return true;
    }

    QString Backups() const { return CardBackupFolder(); }
    QFileInfoList BackupFiles() const
    {
        // Only *.acd files in the card backup folder count; tests expect exactly one after a
        // save-then-clear and none when the read failed.
        return QDir(Backups()).entryInfoList({QStringLiteral("*.acd")}, QDir::Files);
    }

    QString WriteCards(const QString &Name, const TCardList &Cards)
    {
        const QString file = H().Folder.FilePath(Name);
        // Both master-card values are written empty; the returned path is what the open-file
        // prompt hands back.
        TDevice_VZR40::SaveCardList(Cards, QString(), QString(), file);
        return file;
    }

    // Runs Fault on a thread of its own once Ready holds, while the button's
    // sequence runs on this one.
    struct TWatcher {
        // Runs When's lambda; the destructor joins it, so leaving scope early, as a failed QVERIFY
        // does, never destroys a joinable std::thread (which would call std::terminate).
        std::thread Thread;
        // Set only after Fault ran, so a case can tell a real unplug from WaitUntil giving up.
        std::atomic<bool> Fired {false};
        ~TWatcher()
        {
            if (Thread.joinable())
                Thread.join();
        }
    };
    // Ready is polled through WaitUntil with LinkWaitMs and 2; if it never holds, Fault is skipped
    // and Fired stays false. The lambda holds Watcher by reference, so the watcher must outlive
    // the thread.
    void When(TWatcher &Watcher, std::function<bool()> Ready, std::function<void()> Fault)
    {
        Watcher.Thread = std::thread([&Watcher, Ready, Fault] {
            if (WaitUntil(Ready, LinkWaitMs, 2)) {
                Fault();
                Watcher.Fired = true;
            }
        });
    }

private slots:

    // Without a door station every button says so and sends nothing.
    void withoutDevice_data()
    {
        // One row per button on the sub-page, each named by its object name.
        QTest::addColumn<QString>("button");
        for (const char *b : {"Btn_BackupAccess", "Btn_RestoreAccess", "Btn_AddAccess", "Btn_DeleteAccess",
                              "Btn_ViewCard", "Btn_ClearCard", "Btn_SettingManangerCard"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void withoutDevice()
    {
        QFETCH(QString, button);
        // With port 1 missing there is no station, so every button must stop at its online check.
        QVERIFY(H().MissingPort(1));
        H().ShowWindow();
        H().ShowPage(TWorkPage::Access);
        Button(button.toLatin1().constData())->click();
        // Exactly one entry: the kind prefix followed by the device-offline text, and no frames
        // are sent.
        QCOMPARE(H().Prompts.Messages(), QStringList {QStringLiteral("error: ") + Txt::APP_DeviceOnlineError});
    }

    // Backup to File: the file is asked for before the cards are read.
    void backup_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QList<int>>("codes");
        // Cancelling the save dialog still leaves one 0xC0 in the trace, so that frame goes out
        // before the file is asked for; the saved row adds a second 0xC0 and two 0xC1.
        QTest::newRow("saved") << true << Codes({0xC0, 0xC0, 0xC1, 0xC1});
        QTest::newRow("save dialog cancelled") << false << Codes({0xC0});
    }
    void backup()
    {
        QFETCH(bool, chosen);
        QFETCH(QList<int>, codes);
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QString file = H().Folder.FilePath(QStringLiteral("backup.acd"));
        // std::nullopt stands for Cancel in the scripted save dialog.
        H().Prompts.AnswerSaveFile(chosen ? std::optional<QString>(file) : std::nullopt);
        Button("Btn_BackupAccess")->click();
        QCOMPARE(CardCodes(), codes);
        if (!chosen) {
            QVERIFY(H().Prompts.Messages().isEmpty());
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        QCOMPARE(H().Prompts.Messages(), QStringList {QStringLiteral("info: ") + Txt::APP_BackupComplete});
        // The written file must hold exactly the station's cards, in the station's order.
        QCOMPARE(LoadCards(file), CardsOf(StationState()));
    }

    // Restore From File: the file's cards in the card view, OK or Cancel;
    // OK saves the door station's cards, clears it and writes the file's.
    void restore_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QList<int>>("codes");
        // OK follows the backup's read trace with 0xC2 and two 0xC4; Cancel stops after the single
        // 0xC0 sent before the file is opened.
        QTest::newRow("OK") << true << Codes({0xC0, 0xC0, 0xC1, 0xC1, 0xC2, 0xC4, 0xC4});
        QTest::newRow("Cancel") << false << Codes({0xC0});
    }
    void restore()
    {
        QFETCH(bool, confirmed);
        QFETCH(QList<int>, codes);
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QList<TSimCard> held = StationState();
        // Sixteen cards, unlike the station's 20, so the count label and row count in the view can
        // only come from the file.
        const TCardList fileCards = Numbered(16, 4000000);
        H().Prompts.AnswerOpenFile(WriteCards(QStringLiteral("restore.acd"), fileCards));
        // Runs when the TCardViewForm comes up during the click; its checks are made while the
        // dialog is open, and it then closes the dialog with OK or Cancel.
        H().Dialogs.Expect(QStringLiteral("TCardViewForm"), [&](QWidget *Dialog) {
            QCOMPARE(Child<QLabel>(Dialog, "Label_CardCount")->text(), QStringLiteral("16"));
            QCOMPARE(Child<QTableView>(Dialog, "Grid_Access")->model()->rowCount(), 16);
            QCOMPARE(Child<QPushButton>(Dialog, "Btn_OK")->text(), Txt::Btn_OK);
            QVERIFY(Child<QPushButton>(Dialog, "Btn_Cancel")->isVisible());
            QVERIFY(!Child<QPushButton>(Dialog, "Btn_Delete")->isVisible());
            Child<QPushButton>(Dialog, confirmed ? "Btn_OK" : "Btn_Cancel")->click();
        });
        Button("Btn_RestoreAccess")->click();
        QCOMPARE(CardCodes(), codes);
        if (!confirmed) {
            QVERIFY(H().Prompts.Messages().isEmpty());
            // On Cancel the station keeps its cards and no message appears.
            QCOMPARE(StationState(), held);
            return;
        }
        QCOMPARE(CardsOf(StationState()), fileCards);
        // Before clearing, the station's former cards were saved to the backup folder; that copy
        // must hold them, and its path must appear in the success message.
        const QFileInfoList saved = BackupFiles();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(LoadCards(saved.first().absoluteFilePath()), CardsOf(held));
        const QStringList messages = H().Prompts.Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith(QStringLiteral("info: ") + Txt::APP_RestoreSucc));
        QVERIFY2(messages.first().contains(saved.first().absoluteFilePath()), qPrintable(messages.first()));
    }

    // Add Card: the dialog arms the reader when it comes up and polls it;
    // a presented card lands in Edit_CardNo, OK adds it with the chosen user
    // code, and the dialog comes again, keeping that code, until Cancel.
    void addCardFromReader()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QString card = QStringLiteral("00123456");
        H().Dialogs.Expect(QStringLiteral("TAccessCardInputForm"), [&](QWidget *Dialog) {
            QCOMPARE(Dialog->windowTitle(), Txt::Title_InputCard);
            auto *timer = Child<QTimer>(Dialog, "ScanTimer");
            // This dialog's scan timer runs at 200 ms; the File Operation sub-page's timer runs at
            // 100 ms.
            QCOMPARE(timer->interval(), 200);
            // The card is presented only once both the timer runs and the simulator reports the
            // reader armed.
            QTRY_VERIFY_WITH_TIMEOUT(timer->isActive() && H().Sim().State().ReaderArmed, LinkWaitMs);
            H().Sim().PresentCard(card);
            auto *edit = Child<QLineEdit>(Dialog, "Edit_CardNo");
            QTRY_COMPARE_WITH_TIMEOUT(edit->text(), card, LinkWaitMs);
            // focusWidget is accepted as well, because hasFocus also requires the dialog's window
            // to be active.
            QVERIFY(edit->hasFocus() || Dialog->focusWidget() == edit);
            Child<QComboBox>(Dialog, "CB_UserCode")->setCurrentText(QStringLiteral("07"));
            Child<QPushButton>(Dialog, "Btn_OK")->click();
        });
        // A second Expect for the same form handles the dialog's second showing after OK; its
        // fields start with an empty card number and the code chosen before.
        H().Dialogs.Expect(QStringLiteral("TAccessCardInputForm"), [&](QWidget *Dialog) {
            QCOMPARE(Child<QLineEdit>(Dialog, "Edit_CardNo")->text(), QString());
            QCOMPARE(Child<QComboBox>(Dialog, "CB_UserCode")->currentText(), QStringLiteral("07"));
            // Shown again, it arms the reader again.
            QTRY_VERIFY_WITH_TIMEOUT(Child<QTimer>(Dialog, "ScanTimer")->isActive(), LinkWaitMs);
            Child<QPushButton>(Dialog, "Btn_Cancel")->click();
        });
        Button("Btn_AddAccess")->click();

        const QList<int> codes = CardCodes();
        // With the polls removed the trace is fixed: 0xC0, two 0xC9 before OK, 0xC7 for the add,
        // and a last 0xC9 when the dialog shows again.
        QCOMPARE(Without(codes, 0xC8), Codes({0xC0, 0xC9, 0xC9, 0xC7, 0xC9}));
        // Polled between the first arm and the card.
        QVERIFY(codes.indexOf(0xC8) > codes.indexOf(0xC9));
        QCOMPARE(H().Prompts.Messages(), QStringList {QStringLiteral("info: ") + Txt::APP_CardAddToDevice});
        // The card must be on the station with the user code chosen in the combo box, not the
        // default.
        QVERIFY(StationState().contains(TSimCard {card, QStringLiteral("07")}));
    }

    // A card the input dialog refuses: its message, no command, and the
    // dialog stays open with the reader still polled.
    void inputDialogRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "12ab5678" << Txt::APP_CardNoMustBeNumber;
        QTest::newRow("seven digits") << "1234567" << Txt::APP_CardNoLengthError;
        QTest::newRow("out of range") << "16777215" << Txt::APP_CardNoRangeError;
        // The door station has no master cards: they read as 00000000.
        QTest::newRow("a master card") << "00000000" << Txt::APP_UserManageCardSameError;
        // Nine digits keep their last eight, so 900000000 becomes 00000000 and falls under the
        // master-card rule.
        QTest::newRow("nine digits, cut to a master card") << "900000000" << Txt::APP_UserManageCardSameError;
    }
    void inputDialogRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QVERIFY2(Start(), qPrintable(H().Error()));
        // Set inside the callback and read after the click returns, because the callback runs
        // while the dialog is up.
        bool stayed = false;
        H().Dialogs.Expect(QStringLiteral("TAccessCardInputForm"), [&](QWidget *Dialog) {
            auto *edit = Child<QLineEdit>(Dialog, "Edit_CardNo");
            auto *timer = Child<QTimer>(Dialog, "ScanTimer");
            QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), LinkWaitMs);
            edit->setFocus();
            QTest::keyClicks(edit, typed);
            // Focus leaves the line edit before OK is clicked, as it would when a user clicks the
            // button.
            Child<QPushButton>(Dialog, "Btn_OK")->setFocus();
            Child<QPushButton>(Dialog, "Btn_OK")->click();
            // Read right after OK: a refused card leaves the dialog visible with its timer still
            // running.
            stayed = Dialog->isVisible() && timer->isActive();
            Child<QPushButton>(Dialog, "Btn_Cancel")->click();
        });
        Button("Btn_AddAccess")->click();
        QVERIFY(stayed);
        QCOMPARE(H().Prompts.Messages(), QStringList {QStringLiteral("error: ") + message});
        // No 0xC7 was sent and the station still holds all of its cards.
        QVERIFY(!CardCodes().contains(0xC7));
        QCOMPARE(StationState().size(), StationCards);
    }

    // Delete Card: ticked cards go from the door station and the list, one
    // 0xC3 each; nothing ticked, nothing sent. The count stays as read.
    void deleteCard_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("message");
        // Ticking rows 0 and 2 gives two 0xC3 frames; an empty list gives none and the
        // no-selection message.
        QTest::newRow("two ticked") << QList<int> {0, 2} << Txt::APP_DeleteComplete;
        QTest::newRow("none ticked") << QList<int> {} << Txt::APP_NoSelectedCard;
    }
    void deleteCard()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, message);
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QList<TSimCard> held = StationState();
        // -1 stays if the callback never ran, which fails the comparison with the expected row
        // count.
        int rowsLeft = -1;
        H().Dialogs.Expect(QStringLiteral("TCardViewForm"), [&](QWidget *Dialog) {
            auto *grid = Child<QTableView>(Dialog, "Grid_Access");
            // Three columns here, against two in viewCard's read-only view.
            QCOMPARE(grid->model()->columnCount(), 3);
            QCOMPARE(Child<QPushButton>(Dialog, "Btn_OK")->text(), Txt::APP_Close);
            QVERIFY(!Child<QPushButton>(Dialog, "Btn_Cancel")->isVisible());
            for (const char *b : {"Btn_Delete", "Btn_SelAll", "Btn_UnSelAll"})
                QVERIFY(Child<QPushButton>(Dialog, b)->isVisible());
            // Select All and Unselect All tick and untick every row.
            Child<QPushButton>(Dialog, "Btn_SelAll")->click();
            // Checks the last row after Select All and the first after Unselect All, covering both
            // ends of the list.
            QCOMPARE(grid->model()->index(StationCards - 1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            Child<QPushButton>(Dialog, "Btn_UnSelAll")->click();
            QCOMPARE(grid->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            for (int row : ticked)
                QVERIFY(grid->model()->setData(grid->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
            // Yes is queued for the delete's confirmation before Delete is pressed.
            H().Prompts.AnswerYesNo(true);
            Child<QPushButton>(Dialog, "Btn_Delete")->click();
            rowsLeft = grid->model()->rowCount();
            QCOMPARE(Child<QLabel>(Dialog, "Label_CardCount")->text(), QString::number(StationCards));
            Child<QPushButton>(Dialog, "Btn_OK")->click();
        });
        Button("Btn_DeleteAccess")->click();
        QCOMPARE(rowsLeft, StationCards - int(ticked.size()));
        // Expected: the read trace, then one 0xC3 for each ticked row.
        QList<int> codes = Codes({0xC0, 0xC0, 0xC1, 0xC1});
        for (int i = 0; i < ticked.size(); ++i)
            codes << 0xC3;
        QCOMPARE(CardCodes(), codes);
        QCOMPARE(H().Prompts.Messages(), QStringList {QStringLiteral("info: ") + message});
        QList<TSimCard> left = held;
        // Removes from the back so earlier indices stay valid; for {0, 2}, index 2 goes first and
        // then 0, leaving held without its first and third cards.
        for (auto it = ticked.crbegin(); it != ticked.crend(); ++it)
            left.removeAt(*it);
        QCOMPARE(StationState(), left);
    }

    // View Card: the cards and master cards as read, one button "Close"
    // where Cancel was, no ticks.
    void viewCard()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        H().Dialogs.Expect(QStringLiteral("TCardViewForm"), [&](QWidget *Dialog) {
            QCOMPARE(Dialog->windowTitle(), Txt::Title_CardView);
            auto *grid = Child<QTableView>(Dialog, "Grid_Access");
            QCOMPARE(grid->model()->rowCount(), StationCards);
            // Two columns and no editable cells, unlike the delete view.
            QCOMPARE(grid->model()->columnCount(), 2);
            QCOMPARE(grid->model()->index(0, 0).data().toString(), StationState().first().CardNo);
            QCOMPARE(grid->model()->index(0, 1).data().toString(), StationState().first().UserCode);
            QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
            QCOMPARE(Child<QLabel>(Dialog, "Label_CardCount")->text(), QString::number(StationCards));
            // The simulator has no master cards, so both labels read 00000000.
            QCOMPARE(Child<QLabel>(Dialog, "Label_MCardAdd")->text(), QStringLiteral("00000000"));
            QCOMPARE(Child<QLabel>(Dialog, "Label_MCardDel")->text(), QStringLiteral("00000000"));
            QCOMPARE(Child<QPushButton>(Dialog, "Btn_OK")->text(), Txt::APP_Close);
            QVERIFY(!Child<QPushButton>(Dialog, "Btn_Cancel")->isVisible());
            QVERIFY(!Child<QPushButton>(Dialog, "Btn_Delete")->isVisible());
            Child<QPushButton>(Dialog, "Btn_OK")->click();
        });
        Button("Btn_ViewCard")->click();
        // The same read trace as backup, and closing the view shows no message.
        QCOMPARE(CardCodes(), Codes({0xC0, 0xC0, 0xC1, 0xC1}));
        QVERIFY(H().Prompts.Messages().isEmpty());
    }

    // Clear Card: asked first; Yes saves the cards, then clears them.
    void clearCard_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QList<int>>("codes");
        // Yes adds 0xC2 after the read that saves the cards; No stops at the single 0xC0 sent
        // before the question.
        QTest::newRow("Yes") << true << Codes({0xC0, 0xC0, 0xC1, 0xC1, 0xC2});
        QTest::newRow("No") << false << Codes({0xC0});
    }
    void clearCard()
    {
        QFETCH(bool, yes);
        QFETCH(QList<int>, codes);
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QList<TSimCard> held = StationState();
        H().Prompts.AnswerYesNo(yes);
        Button("Btn_ClearCard")->click();
        QCOMPARE(CardCodes(), codes);
        if (!yes) {
            QCOMPARE(StationState(), held);
            QVERIFY(H().Prompts.Messages().isEmpty());
            return;
        }
        // After Yes the station is empty, and its former cards are in the single backup file named
        // in the message.
        QVERIFY(StationState().isEmpty());
        const QFileInfoList saved = BackupFiles();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(LoadCards(saved.first().absoluteFilePath()), CardsOf(held));
        const QStringList messages = H().Prompts.Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith(QStringLiteral("info: ") + Txt::APP_ClearAccessDataSucc));
        QVERIFY(messages.first().contains(saved.first().absoluteFilePath()));
    }

    // Setup Master Card: the door station's cards ("00000000" for none);
    // a card presented while Card For Add has the focus goes there and the
    // focus moves on, the next goes into Card For Delete; OK sets both.
    void masterCardsFromReader()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QString add = QStringLiteral("00777001");
        const QString del = QStringLiteral("00777002");
        H().Dialogs.Expect(QStringLiteral("TMCardSettingForm"), [&](QWidget *Dialog) {
            QCOMPARE(Dialog->windowTitle(), Txt::Title_MCardSetting);
            auto *editAdd = Child<QLineEdit>(Dialog, "Edit_CardAdd");
            auto *editDel = Child<QLineEdit>(Dialog, "Edit_CardDel");
            // Both fields start at 00000000, the value shown when the station has no master card.
            QCOMPARE(editAdd->text(), QStringLiteral("00000000"));
            QCOMPARE(editDel->text(), QStringLiteral("00000000"));
            auto *timer = Child<QTimer>(Dialog, "ScanTimer");
            QCOMPARE(timer->interval(), 200);
            // Card For Add takes the focus before arming, so the first scan lands there.
            editAdd->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(timer->isActive() && H().Sim().State().ReaderArmed, LinkWaitMs);
            H().Sim().PresentCard(add);
            QTRY_COMPARE_WITH_TIMEOUT(editAdd->text(), add, LinkWaitMs);
            // By the time the first card is in its field, the focus has already moved to Card For
            // Delete.
            QCOMPARE(Dialog->focusWidget(), editDel);
            // Waits for the reader to be armed again before the second card is presented.
            QTRY_VERIFY_WITH_TIMEOUT(H().Sim().State().ReaderArmed, LinkWaitMs);
            H().Sim().PresentCard(del);
            QTRY_COMPARE_WITH_TIMEOUT(editDel->text(), del, LinkWaitMs);
            QCOMPARE(editAdd->text(), add);
            Child<QPushButton>(Dialog, "Btn_OK")->click();
        });
        Button("Btn_SettingManangerCard")->click();
        const QList<int> codes = Without(CardCodes(), 0xC8);
        // With the polls removed: 0xC0, three 0xC9 (one more than the cards presented), then 0xC5
        // and 0xC6 when OK sets both cards.
        QCOMPARE(codes, Codes({0xC0, 0xC9, 0xC9, 0xC9, 0xC5, 0xC6}));
        QCOMPARE(H().Prompts.Messages(), QStringList {QStringLiteral("info: ") + Txt::APP_ManageCardAddSucc});
        QCOMPARE(H().Sim().State().MCardAdd, add);
        QCOMPARE(H().Sim().State().MCardDel, del);
    }

    // A scanned card with neither card field focused goes nowhere.
    void masterCardScanWithoutFocus()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        H().Dialogs.Expect(QStringLiteral("TMCardSettingForm"), [&](QWidget *Dialog) {
            // Focus goes to Cancel, so neither card field holds it when the card arrives.
            Child<QPushButton>(Dialog, "Btn_Cancel")->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(Child<QTimer>(Dialog, "ScanTimer")->isActive() && H().Sim().State().ReaderArmed,
                                     LinkWaitMs);
            // Cleared inside the dialog, so the awaited 0xC9 can only be the arming that follows
            // the presented card.
            H().Sim().ClearReceived();
            H().Sim().PresentCard(QStringLiteral("00555555"));
            // Read, armed again, dropped.
            QTRY_VERIFY_WITH_TIMEOUT(CardCodes().contains(0xC9), LinkWaitMs);
            QCOMPARE(Child<QLineEdit>(Dialog, "Edit_CardAdd")->text(), QStringLiteral("00000000"));
            QCOMPARE(Child<QLineEdit>(Dialog, "Edit_CardDel")->text(), QStringLiteral("00000000"));
            Child<QPushButton>(Dialog, "Btn_Cancel")->click();
        });
        Button("Btn_SettingManangerCard")->click();
        // Cancel closes the dialog with no message.
        QVERIFY(H().Prompts.Messages().isEmpty());
    }

    // The door station pulled off the bus in the middle of a transfer:
    // its message, and neither the chosen file nor the door station's
    // cards lost. After the clear the message says where they were saved.
    void unplugged_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("message");
        // In reading rows the station is pulled once more than 600 bytes have gone out after the
        // click; in writing rows, while it holds 30 to 199 cards.
        QTest::newRow("backup, reading") << "Btn_BackupAccess" << "reading" << Txt::APP_UploadFail;
        // No message: the question whether to clear without a backup.
        QTest::newRow("restore, saving the cards first") << "Btn_RestoreAccess" << "reading" << QString();
        QTest::newRow("restore, writing") << "Btn_RestoreAccess" << "writing" << Txt::APP_DownloadFail;
    }
    void unplugged()
    {
        QFETCH(QString, button);
        QFETCH(QString, when);
        QFETCH(QString, message);
        TSimOptions options;
        // Pace is set here and in the File Operation sub-page's downloadUnplugged, the two cases
        // that pull the station in the middle of a transfer.
        options.Pace = true;
        // 300 cards on the station make the read long enough to pass the 600-byte threshold.
        constexpr int held = 300;
        QVERIFY2(Start(held, options), qPrintable(H().Error()));
        const QList<TSimCard> before = StationState();
        const QString file = H().Folder.FilePath(QStringLiteral("cards.acd"));
        const bool restore = button == QLatin1String("Btn_RestoreAccess");
        // 200 file cards; after the clear the station's count climbs from 0, so the 30-to-199
        // window opens while these are written and before the last one is.
        const TCardList fileCards = Numbered(200, 5000000);
        if (restore) {
            WriteCards(QStringLiteral("cards.acd"), fileCards);
            H().Prompts.AnswerOpenFile(file);
            H().Dialogs.Expect(QStringLiteral("TCardViewForm"),
                               [](QWidget *Dialog) { Child<QPushButton>(Dialog, "Btn_OK")->click(); });
        } else {
            // For backup, the chosen path already holds known bytes, so the final comparison shows
            // a failed read leaves it untouched.
            QVERIFY(H().Folder.Write(QStringLiteral("cards.acd"), "an older backup"));
            H().Prompts.AnswerSaveFile(file);
        }
        const QByteArray fileBefore = ReadBytes(file);
        TDoorStationSim &sim = H().Sim();
        // The threshold is taken relative to this count; for example, with 1000 bytes already
        // sent, the unplug comes once the total passes 1600.
        const quint64 sent = sim.BytesWritten();
        TWatcher watcher;
        if (when == QLatin1String("reading"))
            When(watcher, [&sim, sent] { return sim.BytesWritten() > sent + 600; }, [&sim] { sim.Unplug(); });
        else
            When(watcher, [&sim] { const int n = int(sim.State().Cards.size()); return n >= 30 && n < 200; },
                 [&sim] { sim.Unplug(); });

        // The row with no message pulls the station while restore saves its cards first; the
        // question whether to clear without a backup is answered No.
        if (message.isEmpty())
            H().Prompts.AnswerYesNo(false);

        Button(button.toLatin1().constData())->click();
        // Joined before any check, because the lambdas refer to sim and watcher.
        watcher.Thread.join();
        QVERIFY(watcher.Fired);
        const QStringList errors = H().Prompts.Errors();
        if (message.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
            QStringList questions;
            for (const auto &event : H().Prompts.Events())
                if (event.Kind == TScriptedPrompts::TKind::Confirm)
                    questions << event.Text;
            // Exactly one Yes/No question was asked, and it is the clear-without-backup question.
            QCOMPARE(questions, QStringList {Txt::APP_ConfirmClearWithoutBackup});
        } else {
            QCOMPARE(errors.size(), 1);
            // startsWith because the error may carry more text, such as the backup's path checked
            // at the end.
            QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));
        }
        // No row ends with a success message.
        QVERIFY(H().Prompts.Infos().isEmpty());
        // The file is unchanged: the source list for restore, or the older backup for backup.
        QCOMPARE(ReadBytes(file), fileBefore);
        // A read cut short leaves the station's cards as they were and writes no backup file.
        if (when == QLatin1String("reading")) {
            QCOMPARE(StationState(), before);
            QVERIFY(BackupFiles().isEmpty());
            return;
        }
        // Cut while writing: the backup made before the clear holds the original 300 cards, and
        // the error names its path.
        const QFileInfoList saved = BackupFiles();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(LoadCards(saved.first().absoluteFilePath()), CardsOf(before));
        QVERIFY2(errors.first().contains(saved.first().absoluteFilePath()), qPrintable(errors.first()));
    }
};

QTEST_MAIN(TestPageAccessDevice)
#include "tst_page_access_device.moc"
