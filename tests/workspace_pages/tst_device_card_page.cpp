// The Device Operation sub-page and the logic of its three dialogs, against
// the door-station simulator.
#include <QtTest>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "support/sim_workspace.h"
#include "support/test_util.h"
#include "workspace/card_ops.h"
#include "workspace/card_view.h"
#include "workspace/device_card_page.h"
#include "workspace/workspace.h"

namespace {

// The card numbers of the simulator's cards in list order, for comparisons that ignore the user
// codes.
QStringList CardNosOf(const QList<TSimCard> &Cards)
{
    QStringList out;
    for (const TSimCard &c : Cards)
        out << c.CardNo;
    return out;
}

} // namespace

// The card operations and the page are built once and share W.Context and the view; init resets
// the simulator to 16 cards and switches the backup off, and each test scripts the prompts and
// link faults it needs.
class TestDeviceCardPage : public QObject {
    Q_OBJECT

    TSimWorkspace W;
    // Holds the card files the tests write or choose in the file dialogs.
    QTemporaryDir FDir;
    // Its path goes into XDG_DATA_HOME, so that paths under the user data location resolve inside
    // this temporary folder.
    QTemporaryDir FData;
    // Declared before FPage, which is given a reference to it, so it is destroyed after the page.
    std::unique_ptr<TCardOperations> FCards;
    std::unique_ptr<TDeviceCardPage> FPage;

    // Paths of the files the tests write, all inside FDir.
    QString FilePath(const QString &Name) const { return FDir.filePath(Name); }

    QString WriteCardFile(const QString &Name, const TCardList &Cards) { return SaveCardFile(FilePath(Name), Cards); }

    // Runs a button and returns whether it ended by an abort.
    template <class F>
    bool Aborted(F &&Button)
    {
        // True only for ESilentAbort; a normal return gives false, and any other exception goes on
        // to fail the test.
        try {
            Button();
        } catch (const ESilentAbort &) {
            return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(FData.isValid());
        // Set before W.Start, so the temporary data location is in force from the workspace's
        // start.
        qputenv("XDG_DATA_HOME", FData.path().toLocal8Bit());
        QVERIFY(W.Start());
        // The page takes the card operations by reference; both live until the case ends.
        FCards = std::make_unique<TCardOperations>(W.Context);
        FPage = std::make_unique<TDeviceCardPage>(W.Context, *FCards);
        FPage->SetView(W.View);
    }

    // The command sequences below are those of the operations themselves;
    // the backup before a clear has tests of its own.
    void init()
    {
        // Every test starts from 16 cards on the door station.
        QVERIFY(W.Reset(StationWith(16)));
        FCards->SetBackupBeforeClear(false);
    }

    // Before a restore or a clear, the cards the door station holds are
    // saved in the backup folder and the success message names the file;
    // a backup that fails clears nothing, and a failure from the clear on
    // names the file too.
    void backupBeforeClear_data()
    {
        // Each row gives the operation, whether a file blocks the backup folder and which exchange
        // fails, 0 for none.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("folderBlocked");
        QTest::addColumn<int>("failAt");
        QTest::newRow("restore") << "restore" << false << 0;
        QTest::newRow("clear") << "clear" << false << 0;
        QTest::newRow("restore, folder blocked") << "restore" << true << 0;
        QTest::newRow("clear, folder blocked") << "clear" << true << 0;
        // C0, then the backup's C0 and two C1, the clear, the first write.
        QTest::newRow("restore, write after the clear fails") << "restore" << false << 6;
        // 23 cards take two C1 reads, so exchange 5 is the clear itself: C0, the backup's C0, two
        // C1, then the C2.
        QTest::newRow("clear, unanswered") << "clear" << false << 5;
    }
    void backupBeforeClear()
    {
        QFETCH(QString, operation);
        QFETCH(bool, folderBlocked);
        QFETCH(int, failAt);
        // 23 cards are more than one frame of 15, so the backup reads two C1 frames.
        const TSimState held = StationWith(23);
        QVERIFY(W.Reset(held));
        // The slash and the blank of this serial become underscores in the backup's name, as the
        // "20_24_007_" prefix checked below shows.
        W.Device.SetSerial(QStringLiteral("20/24 007"));
        FCards->SetBackupBeforeClear(true);
        QDir(CardBackupFolder()).removeRecursively();
        // A plain file is put where the backup folder belongs, with its parent made first, so the
        // backup cannot be written.
        if (folderBlocked) {
            QVERIFY(QDir().mkpath(QFileInfo(CardBackupFolder()).path()));
            QVERIFY(WriteBytes(CardBackupFolder(), "a file where the folder belongs"));
        }
        const QString file = WriteCardFile(QStringLiteral("restore.acd"), CardListOf(GeneratedCards(5)));
        // The card view of a restore is accepted at once.
        W.View.OnShowCardView = [](TCardViewLogic &) { return true; };
        W.Link.FailAt = failAt;
        // The action's outcome, expected true only when the row injects no failure.
        const bool done = RunWorkspaceAction(W.Prompts, [&] {
            if (operation == QLatin1String("restore"))
                FPage->RestoreAccess(file);
            else
                FPage->ClearCards();
        });
        if (folderBlocked) {
            // Removed before the checks, so a failing check does not leave the blocker in place
            // for later tests.
            QFile::remove(CardBackupFolder());
            QVERIFY(!done);
            QCOMPARE(W.Prompts.Errors().size(), 1);
            // What was refused, then why, on a line of its own.
            const QStringList said = W.Prompts.Errors().first().split(QLatin1Char('\n'));
            QCOMPARE(said.size(), 2);
            QVERIFY(said.first().endsWith(QStringLiteral("Nothing was cleared.")));
            QVERIFY2(said.last().contains(QDir::toNativeSeparators(CardBackupFolder())), qPrintable(said.last()));
            // No C2 went out and the door station still holds its 23 cards.
            QVERIFY(!W.Codes().contains(0xC2));
            QCOMPARE(W.Sim->State().Cards, held.Cards);
            return;
        }
        // The backup is made in the success rows and in the rows that fail from the clear on.
        QCOMPARE(done, failAt == 0);
        // Exactly one backup file, holding the 23 cards read and not the 5 of the file to restore.
        const QFileInfoList saved = QDir(CardBackupFolder()).entryInfoList({QStringLiteral("*.acd")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().fileName().startsWith(QStringLiteral("20_24_007_")));
        QString add;
        QString del;
        QCOMPARE(TDevice_VZR40::LoadCardList(saved.first().absoluteFilePath(), add, del), CardListOf(held.Cards));
        // A failure from the clear on gives one error, led by the operation's failure text, that
        // names the backup file with native separators.
        if (failAt > 0) {
            const QStringList errors = W.Prompts.Errors();
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors.first().startsWith(operation == QLatin1String("restore") ? Txt::APP_DownloadFail
                                                                                  : Txt::APP_ClearAccessDataFail));
            QVERIFY2(errors.first().contains(QDir::toNativeSeparators(saved.first().absoluteFilePath())),
                     qPrintable(errors.first()));
            return;
        }
        // The success message names the backup file as well.
        QVERIFY(W.Prompts.Infos().last().contains(QDir::toNativeSeparators(saved.first().absoluteFilePath())));
        // The backup is read before the clear.
        QVERIFY(W.Codes().indexOf(0xC1) < W.Codes().indexOf(0xC2));
        // A restore leaves the file's 5 cards, a clear none.
        QCOMPARE(W.Sim->State().Cards.size(), operation == QLatin1String("restore") ? 5 : 0);
    }

    // The newest backups of the door station are kept and its oldest beyond
    // the limit goes; another door station's backups stay.
    void backupsArePruned()
    {
        // Serial "A1" names this door station's backups.
        QVERIFY(W.Reset(StationWith(3)));
        W.Device.SetSerial(QStringLiteral("A1"));
        FCards->SetBackupBeforeClear(true);
        QDir(CardBackupFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(CardBackupFolder()));
        QStringList old;
        // Names run A1_20251001-101500.acd, A1_20251002-101500.acd and on, so the first in name
        // order is the oldest; there are exactly as many as the limit.
        for (int i = 0; i < MaxCardBackups; ++i)
            old << QStringLiteral("A1_2025%1-101500.acd").arg(i + 1001, 4, 10, QLatin1Char('0'));
        // Another station's file, older than all of them, which the pruning must leave.
        const QString other = QStringLiteral("B2_20240101-101500.acd");
        for (const QString &name : old + QStringList {other})
            SaveCardFile(CardBackupFolder() + QLatin1Char('/') + name, CardListOf(GeneratedCards(1)));
        // The clear adds one backup: the limit's count for A1 once the oldest goes, plus the other
        // station's file.
        QVERIFY(RunWorkspaceAction(W.Prompts, [&] { FPage->ClearCards(); }));
        const QStringList kept = QDir(CardBackupFolder()).entryList({QStringLiteral("*.acd")}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), MaxCardBackups + 1);
        QVERIFY2(!kept.contains(old.first()), qPrintable(kept.join(QLatin1Char(' '))));
        QVERIFY(kept.contains(old.at(1)));
        QVERIFY(kept.contains(other));
    }

    // Without the door station's serial number in the record (after New,
    // or in vzr40ctl) one 0x31 reads it for the backup's name, after the
    // cards and before the clear.
    void backupNamedByTheDoorStation()
    {
        // The simulator has a serial while the record's serial is empty.
        TSimState state = StationWith(4);
        state.Serial = QStringLiteral("2024000017");
        QVERIFY(W.Reset(state));
        W.Device.SetSerial(QString());
        FCards->SetBackupBeforeClear(true);
        QDir(CardBackupFolder()).removeRecursively();
        QVERIFY(RunWorkspaceAction(W.Prompts, [&] { FPage->ClearCards(); }));
        const QStringList saved = QDir(CardBackupFolder()).entryList({QStringLiteral("*.acd")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        // The name comes from the serial read from the door station, not from a name starting
        // "unknown".
        QVERIFY2(!saved.first().startsWith(QStringLiteral("unknown")), qPrintable(saved.first()));
        QVERIFY2(saved.first().contains(QStringLiteral("0017")), qPrintable(saved.first()));
        const QList<quint8> codes = W.Codes();
        // Exactly one read of the serial, though two C1 frames came before it.
        QCOMPARE(codes.count(0x31), 1);
        QVERIFY(codes.lastIndexOf(0xC1) < codes.indexOf(0x31));
        QVERIFY(codes.indexOf(0x31) < codes.indexOf(0xC2));
        // The record is the document's: the read does not change it.
        QVERIFY(W.Device.Serial().isEmpty());
    }

    // Cards equal to the door station's newest backup make no new file, so
    // routine downloads of one list keep the copy of the cards first found;
    // a backup in the same second as the one before replaces nothing.
    void backupOnlyWhenTheCardsDiffer()
    {
        // 23 cards on the station, then four restores of one 5-card file.
        const TSimState held = StationWith(23);
        QVERIFY(W.Reset(held));
        W.Device.SetSerial(QStringLiteral("A1"));
        FCards->SetBackupBeforeClear(true);
        QDir(CardBackupFolder()).removeRecursively();
        const TCardList list = CardListOf(GeneratedCards(5));
        const QString file = WriteCardFile(QStringLiteral("routine.acd"), list);
        W.View.OnShowCardView = [](TCardViewLogic &) { return true; };
        QStringList notes;
        // Run 1 backs up the 23 cards; run 2 backs up the 5 written by run 1; runs 3 and 4 find
        // the 5 equal to the newest backup and make no file.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(RunWorkspaceAction(W.Prompts, [&] { FPage->RestoreAccess(file); }));
            notes << W.Prompts.Infos().last();
        }
        // The names for serial A1; the first is compared with the 23 held cards and the last with
        // the file's 5.
        const QStringList saved = CardBackupsOf(
            QDir(CardBackupFolder()).entryList({QStringLiteral("*.acd")}, QDir::Files), QStringLiteral("A1"));
        QCOMPARE(saved.size(), 2);
        QString add;
        QString del;
        QCOMPARE(TDevice_VZR40::LoadCardList(CardBackupFolder() + QLatin1Char('/') + saved.first(), add, del),
                 CardListOf(held.Cards));
        QCOMPARE(TDevice_VZR40::LoadCardList(CardBackupFolder() + QLatin1Char('/') + saved.last(), add, del), list);
        // Each message names the file that holds what was cleared.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(notes.at(i).contains(saved.last()), qPrintable(notes.at(i)));
        // The first message names the backup of the 23 cards.
        QVERIFY(notes.first().contains(saved.first()));
    }

    // When the cards cannot be read before a clear, the user is asked
    // whether to clear without a backup: Yes clears, No leaves the cards.
    void unreadableCardsAskBeforeClear_data()
    {
        // Rows: clear or restore, answered Yes or No.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("yes");
        QTest::newRow("clear, yes") << "clear" << true;
        QTest::newRow("clear, no") << "clear" << false;
        QTest::newRow("restore, yes") << "restore" << true;
        QTest::newRow("restore, no") << "restore" << false;
    }
    void unreadableCardsAskBeforeClear()
    {
        QFETCH(QString, operation);
        QFETCH(bool, yes);
        const TSimState held = StationWith(23);
        QVERIFY(W.Reset(held));
        W.Device.SetSerial(QStringLiteral("A1"));
        FCards->SetBackupBeforeClear(true);
        QDir(CardBackupFolder()).removeRecursively();
        const QString file = WriteCardFile(QStringLiteral("restore.acd"), CardListOf(GeneratedCards(5)));
        W.View.OnShowCardView = [](TCardViewLogic &) { return true; };
        // The access check's C0, the backup's C0, then its first C1.
        W.Link.FailAt = 3;
        // The scripted answer to the question about clearing without a backup.
        W.Prompts.AnswerYesNo(yes);
        const bool restore = operation == QLatin1String("restore");
        const bool done = RunWorkspaceAction(W.Prompts, [&] {
            if (restore)
                FPage->RestoreAccess(file);
            else
                FPage->ClearCards();
        });
        // Yes finishes the action; No ends it without an error message.
        QCOMPARE(done, yes);
        QVERIFY2(W.Prompts.Errors().isEmpty(), qPrintable(W.Prompts.Errors().join(QLatin1Char('\n'))));
        // The only confirmation asked is the one about clearing without a backup, and no error is
        // shown on either answer.
        QStringList questions;
        for (const auto &event : W.Prompts.Events())
            if (event.Kind == TScriptedPrompts::TKind::Confirm)
                questions << event.Text;
        QCOMPARE(questions, QStringList {Txt::APP_ConfirmClearWithoutBackup});
        QVERIFY(W.Prompts.Unexpected().isEmpty());
        // No backup file is left either way.
        QVERIFY(QDir(CardBackupFolder()).entryList({QStringLiteral("*.acd")}, QDir::Files).isEmpty());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
        QVERIFY(!W.Prompts.ProgressVisible());
        // No: no C2 went out and the 23 cards remain.
        if (!yes) {
            QVERIFY(!W.Codes().contains(0xC2));
            QCOMPARE(W.Sim->State().Cards, held.Cards);
            return;
        }
        // Yes: the plain success message, with no backup named, and the cards cleared or replaced
        // by the file's 5.
        QCOMPARE(W.Prompts.Infos(), QStringList {restore ? Txt::APP_RestoreSucc : Txt::APP_ClearAccessDataSucc});
        QCOMPARE(W.Sim->State().Cards.size(), restore ? 5 : 0);
    }

    // Every button refuses to start without a device or without access
    // control, before it sends anything else.
    void refusals_data()
    {
        // One row per button of the page.
        QTest::addColumn<QString>("button");
        for (const char *b : {"backup", "restore", "add", "delete", "view", "clear", "master"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void refusals()
    {
        QFETCH(QString, button);
        // Maps each row name to the click it runs.
        const std::map<QString, std::function<void()>> buttons {
            {"backup", [&] { FPage->Btn_BackupAccessClick(); }},
            {"restore", [&] { FPage->Btn_RestoreAccessClick(); }},
            {"add", [&] { FPage->Btn_AddAccessClick(); }},
            {"delete", [&] { FPage->Btn_DeleteAccessClick(); }},
            {"view", [&] { FPage->Btn_ViewCardClick(); }},
            {"clear", [&] { FPage->Btn_ClearCardClick(); }},
            {"master", [&] { FPage->Btn_SettingManangerCardClick(); }},
        };
        // Unlinked: the button aborts with the online error and no frame goes out.
        W.Link.Linked = false;
        QVERIFY(Aborted(buttons.at(button)));
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_DeviceOnlineError});
        QVERIFY(W.Codes().isEmpty());

        // A station built with false as second argument: its one C0 is answered and the button
        // aborts with the not-supported message.
        QVERIFY(W.Reset(StationWith(0, false)));
        QVERIFY(Aborted(buttons.at(button)));
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_NotSupportAccess});
        QCOMPARE(W.Codes(), CodeList({0xC0}));
        QVERIFY(W.Prompts.Unexpected().isEmpty());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    // Backup asks for the name after the first summary and before reading.
    void backup_data()
    {
        // Rows: cards held, whether a file is chosen, and the codes: 16 cards take two C1 frames,
        // none take no C1, and a cancel stops after the first C0.
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QList<quint8>>("codes");
        QTest::newRow("16 cards") << 16 << true << CodeList({0xC0, 0xC0, 0xC1, 0xC1});
        QTest::newRow("no cards") << 0 << true << CodeList({0xC0, 0xC0});
        QTest::newRow("dialog cancelled") << 16 << false << CodeList({0xC0});
    }
    void backup()
    {
        QFETCH(int, cards);
        QFETCH(bool, chosen);
        QFETCH(QList<quint8>, codes);
        TSimState state = StationWith(cards);
        // A delete master card is set so the saved file's del value can be checked; the add master
        // card is left and comes out as "00000000".
        state.MCardDel = QStringLiteral("00123456");
        QVERIFY(W.Reset(state));
        // One file per data row, named after the row's tag.
        const QString path = FilePath(QStringLiteral("backup-%1.acd").arg(QTest::currentDataTag()));
        // The save dialog is answered with the path, or cancelled.
        W.Prompts.AnswerSaveFile(chosen ? std::optional<QString>(path) : std::nullopt);

        FPage->Btn_BackupAccessClick();
        QCOMPARE(W.Codes(), codes);
        // The dialog offers the access-card filter and asks before overwriting.
        QCOMPARE(W.Prompts.LastDialog.Filter, QStringLiteral("Access Card File|*.acd|All Files|*.*"));
        QVERIFY(W.Prompts.LastDialog.ConfirmOverwrite);
        if (!chosen) {
            QVERIFY(!QFile::exists(path));
            QVERIFY(W.Prompts.Messages().isEmpty());
            return;
        }
        QCOMPARE(W.Prompts.Infos(), QStringList {Txt::APP_BackupComplete});
        QString add;
        QString del;
        const TCardList saved = TDevice_VZR40::LoadCardList(path, add, del);
        // The file holds the simulator's cards.
        QCOMPARE(SimCardsOf(saved), state.Cards);
        QCOMPARE(add, QStringLiteral("00000000"));
        QCOMPARE(del, QStringLiteral("00123456"));
    }

    // Restore: the view first, then clear and frames of 15; the file's
    // master cards are shown and not sent.
    void restore_data()
    {
        // Rows: cards in the file and the codes: 16 cards go as C4 frames of 15 and 1 after the
        // C2, and an empty file still sends the C2.
        QTest::addColumn<int>("cards");
        QTest::addColumn<QList<quint8>>("codes");
        QTest::newRow("16 cards: 15 and 1") << 16 << CodeList({0xC0, 0xC2, 0xC4, 0xC4});
        QTest::newRow("empty file still clears") << 0 << CodeList({0xC0, 0xC2});
    }
    void restore()
    {
        QFETCH(int, cards);
        QFETCH(QList<quint8>, codes);
        QVERIFY(W.Reset(StationWith(40)));
        // The first digit of each card number becomes 1.
        TCardList list = CardListOf(GeneratedCards(cards));
        for (TCardItem &c : list)
            c.FCardNo.replace(0, 1, QLatin1Char('1'));
        const QString path = WriteCardFile(QStringLiteral("restore.acd"), list);
        // The open dialog is answered with the file.
        W.Prompts.AnswerOpenFile(path);
        // Stays -1 if the card view is never shown.
        int shownCount = -1;
        QString shownAdd;
        W.View.OnShowCardView = [&](TCardViewLogic &View) {
            shownCount = View.CardCount();
            shownAdd = View.MCard_Add();
            return true;
        };

        FPage->Btn_RestoreAccessClick();
        QCOMPARE(W.Codes(), codes);
        QCOMPARE(shownCount, cards);
        QCOMPARE(shownAdd, QStringLiteral("00000011"));
        QCOMPARE(W.Sim->State().Cards, SimCardsOf(list));
        // The door station's add master card keeps "16777215", since the file's "00000011" is only
        // shown.
        QCOMPARE(W.Sim->State().MCardAdd, QStringLiteral("16777215"));
        QCOMPARE(W.Prompts.Infos(), QStringList {Txt::APP_RestoreSucc});
        // Frames plus 3: 16 cards give 2 + 3 = 5, an empty file gives 3.
        QCOMPARE(W.Prompts.ProgressMax(), (cards + 14) / 15 + 3);
        QVERIFY(W.Prompts.LastDialog.MustExist);
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    // What ends a restore before the clear leaves the door station's cards
    // alone; a failure after it keeps the frames written and the file.
    void restoreFailures_data()
    {
        // Rows: the failure, the codes and the cards left; only the frame failure gets past the
        // clear, leaving the 15 cards of its first C4.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<quint8>>("codes");
        QTest::addColumn<int>("cardsLeft");
        QTest::newRow("cancelled in the card view") << "cancel" << CodeList({0xC0}) << 40;
        QTest::newRow("not an access-card file") << "broken" << CodeList({0xC0}) << 40;
        QTest::newRow("a card that cannot travel") << "badcard" << CodeList({0xC0}) << 40;
        QTest::newRow("no such file") << "missing" << CodeList({0xC0}) << 40;
        QTest::newRow("second frame unanswered") << "frame" << CodeList({0xC0, 0xC2, 0xC4}) << 15;
    }
    void restoreFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QList<quint8>, codes);
        QFETCH(int, cardsLeft);
        QVERIFY(W.Reset(StationWith(40)));
        TCardList list = CardListOf(GeneratedCards(20));
        for (TCardItem &c : list)
            c.FCardNo.replace(0, 1, QLatin1Char('1'));
        // Row 17 gets a card number with a letter in it.
        if (kind == QLatin1String("badcard"))
            list[17].FCardNo = QStringLiteral("1x345678");
        QString path = WriteCardFile(QStringLiteral("failing.acd"), list);
        // The file is overwritten with XML of other content.
        if (kind == QLatin1String("broken")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<Root><Other/></Root>");
        }
        // A path that was never written.
        if (kind == QLatin1String("missing"))
            path = FilePath(QStringLiteral("nothing-here.acd"));
        // The file's bytes, to show afterwards that the restore leaves the file unchanged.
        const QByteArray before = ReadBytes(path);
        // The card view is cancelled in the "cancel" row and accepted otherwise.
        W.View.OnShowCardView = [&](TCardViewLogic &) { return kind != QLatin1String("cancel"); };
        // The fourth exchange, the second C4, fails after C0, C2 and the first C4 went through.
        if (kind == QLatin1String("frame"))
            W.Link.FailAt = 4;

        // Every row ends in failure.
        QVERIFY(!RunWorkspaceAction(W.Prompts, [&] { FPage->RestoreAccess(path); }));
        if (kind == QLatin1String("badcard"))
            QVERIFY(W.Prompts.Errors().value(0).contains(QStringLiteral("1x345678")));
        // Every refusal but a cancelled card view says why, in one message.
        QCOMPARE(W.Prompts.Errors().size(), kind == QLatin1String("cancel") ? 0 : 1);
        QCOMPARE(W.Codes(), codes);
        QCOMPARE(W.Sim->State().Cards.size(), cardsLeft);
        QVERIFY(W.Prompts.Infos().isEmpty());
        // The file is unchanged.
        QCOMPARE(ReadBytes(path), before);
        if (kind == QLatin1String("frame"))
            QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_DownloadFail});
        if (kind == QLatin1String("broken"))
            QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_InvalidFile});
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    // Add Card: arm on activation, poll, a presented card is armed again
    // and shown, OK adds it; the dialog comes back until it is cancelled.
    void addCard()
    {
        // Records the scanned values, focus moves and timer switches the dialog logic sends to it.
        TFakeCardDialog window;
        int showings = 0;
        QString typedUserCode;
        // First showing: arm, a poll with no card, a poll with one, then OK; the second showing
        // only reads the user code and cancels.
        W.View.OnCardInputDialog = [&](TCardInputLogic &Dialog) {
            ++showings;
            Dialog.AttachDialog(&window);
            Dialog.FormActivate();
            // The user code "07" given on the first showing is still there on the second.
            if (showings == 2) {
                typedUserCode = Dialog.UserCode;
                return false;
            }
            // The first tick finds no card; the second finds the presented one.
            Dialog.ScanTimerTimer();
            W.Sim->PresentCard(QStringLiteral("00765432"));
            Dialog.ScanTimerTimer();
            // The timer must still run after a scan; otherwise the dialog is cancelled and the
            // counts below fail.
            if (!Dialog.ScanTimerOn())
                return false;
            // OK with the scanned number and user code "07"; its result tells whether the dialog
            // closes.
            return Dialog.Btn_OKClick(window.Scanned.value(0).second, QStringLiteral("07"));
        };
        // The codes expected below: C0, C9 arm, C8 empty poll, C8 poll with the card, C9 arm
        // again, C7 add, and C9 for the second activation.
        FPage->Btn_AddAccessClick();
        QCOMPARE(showings, 2);
        QCOMPARE(window.Scanned, (QList<QPair<TMCardField, QString>> {{TMCardField::CardNo, QStringLiteral("00765432")}}));
        QCOMPARE(typedUserCode, QStringLiteral("07"));
        // Second showing: the timer was off after the add, so it arms again.
        QCOMPARE(W.Codes(), CodeList({0xC0, 0xC9, 0xC8, 0xC8, 0xC9, 0xC7, 0xC9}));
        QCOMPARE(W.Prompts.Infos(), QStringList {Txt::APP_CardAddToDevice});
        QVERIFY(W.Sim->State().Cards.contains(TSimCard {QStringLiteral("00765432"), QStringLiteral("07")}));
    }

    // OK refuses a number by the input rules and keeps the dialog open with
    // its timer running; nothing is sent.
    void inputDialogOk_data()
    {
        // Rows: text typed into the card field and the error expected; an empty error means the
        // card is added.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("seven digits") << "1234567" << Txt::APP_CardNoLengthError;
        // "16777215" has eight digits but is refused as out of range.
        QTest::newRow("out of range") << "16777215" << Txt::APP_CardNoRangeError;
        // With the blanks trimmed this equals the add master card set below.
        QTest::newRow("a master card") << " 12345678 " << Txt::APP_UserManageCardSameError;
        QTest::newRow("empty") << "  " << Txt::APP_InputCardNo;
        QTest::newRow("added") << " 00000042" << "";
    }
    void inputDialogOk()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        // Set for the duplicate check and cleared right after the call, before any check can
        // return.
        W.Device.SetMCard_Add(QStringLiteral("12345678"));
        TCardInputLogic dialog(W.Context, *FCards);
        TFakeCardDialog window;
        dialog.AttachDialog(&window);
        // Timer switches in order: it stops for OK and starts again only when OK refuses.
        QList<bool> &timer = window.Timer;
        const bool closed = dialog.Btn_OKClick(typed, QStringLiteral("03"));
        W.Device.SetMCard_Add(QString());
        QCOMPARE(closed, error.isEmpty());
        QCOMPARE(W.Prompts.Errors(), error.isEmpty() ? QStringList() : QStringList {error});
        // Only an accepted number sends one C7.
        QCOMPARE(W.Codes(), error.isEmpty() ? CodeList({0xC7}) : QList<quint8>());
        QCOMPARE(timer, error.isEmpty() ? QList<bool>({false}) : QList<bool>({false, true}));
    }

    void inputDialogEditExit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Rows: text typed and text shown after leaving the field; nine digits keep the last
        // eight, blanks are trimmed first, and eight stay.
        QTest::newRow("nine digits: the last eight") << "123456789" << "23456789";
        QTest::newRow("blanks around nine") << " 123456789 " << "23456789";
        QTest::newRow("eight stay") << "12345678" << "12345678";
    }
    void inputDialogEditExit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TCardInputLogic dialog(W.Context, *FCards);
        QCOMPARE(dialog.Edit_CardNoExit(typed), shown);
    }

    // Without a link a tick does nothing and the timer keeps running; a
    // failed arm on activation still starts the timer.
    void scanWithoutLink()
    {
        // Unlinked first, then a door station without access control.
        TCardInputLogic dialog(W.Context, *FCards);
        W.Link.Linked = false;
        dialog.FormActivate();
        // The timer starts even though nothing could be sent.
        QVERIFY(dialog.ScanTimerOn());
        dialog.ScanTimerTimer();
        QVERIFY(dialog.ScanTimerOn());
        QVERIFY(W.Codes().isEmpty());

        // The arm is refused: a communication error is shown, yet the timer runs.
        QVERIFY(W.Reset(StationWith(0, false)));
        TCardInputLogic refused(W.Context, *FCards);
        refused.FormActivate();
        QVERIFY(refused.ScanTimerOn());
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_CommError});
    }

    // The progress bar's moves recorded since event From: "max N", "at N",
    // "hide".
    QStringList ProgressSince(std::size_t From) const
    {
        // From is an index into the recorded prompt events, taken just before the action.
        QStringList out;
        const auto &events = W.Prompts.Events();
        for (std::size_t i = From; i < events.size(); ++i) {
            const auto &e = events[i];
            if (e.Kind == TScriptedPrompts::TKind::ProgressMax)
                out << QStringLiteral("max %1").arg(e.Value);
            else if (e.Kind == TScriptedPrompts::TKind::Progress)
                out << QStringLiteral("at %1").arg(e.Value);
            else if (e.Kind == TScriptedPrompts::TKind::HideProgress)
                out << QStringLiteral("hide");
        }
        return out;
    }

    // Delete Card: the ticked cards go, last row first, one 0xC3 each.
    void deleteCards()
    {
        // 16 cards before; rows 2, 14 and 15 are ticked below.
        const QList<TSimCard> before = W.Sim->State().Cards;
        QStringList deleted;
        int viewCount = -1;
        int countAfter = -1;
        int rowsAfter = -1;
        QStringList progress;
        W.View.OnShowCardView = [&](TCardViewLogic &View) {
            viewCount = View.CardCount();
            // Delete mode must show ticks and OK must not just close; otherwise the view is left
            // without deleting.
            if (!View.Deleted() || !View.OkIsClose())
                return false;
            View.SetSelected(2, true);
            View.SetSelected(14, true);
            View.SetSelected(15, true);
            // Yes to the deletion question.
            W.Prompts.AnswerYesNo(true);
            const std::size_t from = W.Prompts.Events().size();
            View.Btn_DeleteClick();
            progress = ProgressSince(from);
            // No row may stay ticked after the delete.
            for (int row = 0; row < View.Query_Access.RecordCount(); ++row)
                if (View.Selected(row))
                    return false;
            // The card count and rows after the delete, which the test expects to be 16 and 13.
            countAfter = View.CardCount();
            rowsAfter = View.Query_Access.RecordCount();
            return true;
        };
        FPage->Btn_DeleteAccessClick();
        QCOMPARE(viewCount, 16);
        QCOMPARE(countAfter, 16);
        QCOMPARE(rowsAfter, 13);
        // Two C0, two C1 reads of the 16 cards, then one C3 per ticked card.
        QCOMPARE(W.Codes(), CodeList({0xC0, 0xC0, 0xC1, 0xC1, 0xC3, 0xC3, 0xC3}));
        for (const auto &f : W.Frames(0xC3))
            deleted << CardCodec::BytesToCardNo(f.Data.mid(2, 4));
        // Highest row first: 15, 14, then 2.
        QCOMPARE(deleted, (QStringList {before[15].CardNo, before[14].CardNo, before[2].CardNo}));
        QCOMPARE(W.Sim->State().Cards.size(), 13);
        QCOMPARE(W.Prompts.Infos(), QStringList {Txt::APP_DeleteComplete});
        // The bar counts the ticked cards as they go, then hides.
        QCOMPARE(progress, (QStringList {"max 3", "at 0", "at 1", "at 2", "at 3", "hide"}));
    }

    // Nothing ticked, No to the question, a failure at the second card, and
    // a device lost before the first: each reported, nothing claimed.
    void deleteOutcomes_data()
    {
        // Rows: case, C3 frames sent, rows left, messages and progress moves.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("progress");
        const QStringList none {"hide"};
        const QStringList started {"max 2", "at 0"};
        // Nothing ticked: an info message and only a hide.
        QTest::newRow("nothing ticked") << "none" << 0 << 16 << QStringList {"info: " + Txt::APP_NoSelectedCard}
                                        << none;
        QTest::newRow("answered No") << "no" << 0 << 16 << QStringList {} << QStringList {};
        // Rows 9 and 3 go last first: 9 is deleted and 3 fails, so one frame, 15 rows and the bar
        // at 1.
        QTest::newRow("second card fails") << "fail" << 1 << 15 << QStringList {"error: " + Txt::APP_DownloadFail}
                                           << (started + QStringList {"at 1", "hide"});
        // Lost before the first: the bar starts at 0 and hides, and nothing is sent.
        QTest::newRow("device lost") << "unlinked" << 0 << 16 << QStringList {"error: " + Txt::APP_DeviceOnlineError}
                                     << (started + QStringList {"hide"});
    }
    void deleteOutcomes()
    {
        QFETCH(QString, kind);
        QFETCH(int, sent);
        QFETCH(int, rowsLeft);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, progress);
        QString mcardAdd;
        QString mcardDel;
        // The cards are read from the door station first, so the view holds its 16.
        const auto cards = FCards->ReadDeviceCards(mcardAdd, mcardDel);
        QVERIFY(cards);
        W.Link.Reset();
        // Delete mode with the master cards just read.
        TCardViewLogic view(W.Context, *FCards, TCardViewMode::Delete, mcardAdd, mcardDel);
        view.SetCardList(*cards);
        if (kind != QLatin1String("none")) {
            view.SetSelected(3, true);
            view.SetSelected(9, true);
        }
        W.Prompts.AnswerYesNo(kind != QLatin1String("no"));
        if (kind == QLatin1String("fail"))
            W.Link.FailAt = 2;
        if (kind == QLatin1String("unlinked"))
            W.Link.Linked = false;
        const int before = W.Codes().size();
        const std::size_t from = W.Prompts.Events().size();
        // The aborts of the failing rows are expected; any other exception fails the test.
        try {
            view.Btn_DeleteClick();
        } catch (const ESilentAbort &) {
        }
        QCOMPARE(ProgressSince(from), progress);
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Codes().size() - before, sent);
        QCOMPARE(view.Query_Access.RecordCount(), rowsLeft);
        // Except after No, the cursor ends on the first row.
        if (kind != QLatin1String("no"))
            QCOMPARE(view.Query_Access.RecNo(), 0);
        QCOMPARE(W.Prompts.Messages(), messages);
        QCOMPARE(W.Sim->State().Cards.size(), rowsLeft);
    }

    // View Card shows the cards read; an empty store shows none.
    void viewCards_data()
    {
        // Rows: cards held.
        QTest::addColumn<int>("cards");
        QTest::newRow("16 cards") << 16;
        QTest::newRow("no cards") << 0;
    }
    void viewCards()
    {
        QFETCH(int, cards);
        QVERIFY(W.Reset(StationWith(cards)));
        int shown = -1;
        bool oneButton = false;
        bool ticks = true;
        QString masterAdd;
        W.View.OnShowCardView = [&](TCardViewLogic &View) {
            // Captures the rows, the button mode, the tick column and the add master card as the
            // view shows them.
            shown = View.Query_Access.RecordCount();
            oneButton = View.OkIsClose();
            ticks = View.Deleted();
            masterAdd = View.MCard_Add();
            return true;
        };
        FPage->Btn_ViewCardClick();
        QCOMPARE(shown, cards);
        QVERIFY(oneButton);
        QVERIFY(!ticks);
        QCOMPARE(masterAdd, QStringLiteral("00000000"));
        // Two C0, then one C1 per 15 cards: 16 give 2 reads, none give none.
        QCOMPARE(W.Codes().mid(0, 2), CodeList({0xC0, 0xC0}));
        QCOMPARE(W.Codes().size(), 2 + (cards + 14) / 15);
    }

    void selectAll()
    {
        // Delete mode: the tick column shows and all rows can be ticked at once.
        TCardViewLogic view(W.Context, *FCards, TCardViewMode::Delete);
        view.SetCardList(CardListOf(GeneratedCards(5)));
        view.Btn_SelAllClick();
        for (int row = 0; row < 5; ++row)
            QVERIFY(view.Selected(row));
        // Select all leaves the cursor on the first row.
        QCOMPARE(view.Query_Access.RecNo(), 0);
        view.Btn_UnSelAllClick();
        for (int row = 0; row < 5; ++row)
            QVERIFY(!view.Selected(row));
        QVERIFY(view.Query_Access.FieldByName(QStringLiteral("Selected")).Visible());
        // Download mode hides the tick column and its OK does more than close.
        TCardViewLogic download(W.Context, *FCards, TCardViewMode::Download);
        QVERIFY(!download.OkIsClose());
        QVERIFY(!download.Query_Access.FieldByName(QStringLiteral("Selected")).Visible());
    }

    void clearCards_data()
    {
        // The answer to the clear question.
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void clearCards()
    {
        QFETCH(bool, yes);
        W.Prompts.AnswerYesNo(yes);
        FPage->Btn_ClearCardClick();
        // Yes sends the C2 after the C0; No sends only the C0.
        QCOMPARE(W.Codes(), yes ? CodeList({0xC0, 0xC2}) : CodeList({0xC0}));
        QCOMPARE(W.Sim->State().Cards.isEmpty(), yes);
        QCOMPARE(W.Prompts.Infos(), yes ? QStringList {Txt::APP_ClearAccessDataSucc} : QStringList());
    }

    // The master card dialog starts with the door station's cards ("00000000"
    // for none) and sets both on OK; the second failing leaves the first set.
    void masterCards_data()
    {
        // Rows: the exchange that fails and the master cards the station holds afterwards.
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("addOnStation");
        QTest::addColumn<QString>("delOnStation");
        QTest::newRow("both set") << 0 << "00001111" << "00002222";
        // Exchange 3 is the C6 that sets the del card, so the add card is set and the del card
        // keeps its "16777215".
        QTest::newRow("second fails") << 3 << "00001111" << "16777215";
    }
    void masterCards()
    {
        QFETCH(int, failAt);
        QFETCH(QString, addOnStation);
        QFETCH(QString, delOnStation);
        TSimState state = StationWith(3);
        // Only the add master card is set; the del card is shown as "00000000".
        state.MCardAdd = QStringLiteral("00000777");
        QVERIFY(W.Reset(state));
        // 0 injects no failure.
        W.Link.FailAt = failAt;
        QString shownAdd;
        QString shownDel;
        bool closed = false;
        bool timerOn = false;
        W.View.OnMasterCardDialog = [&](TMasterCardLogic &Dialog) {
            shownAdd = Dialog.MCard_Add();
            shownDel = Dialog.MCard_Del();
            // Blanks around both numbers are trimmed before they are sent.
            closed = Dialog.Btn_OKClick(QStringLiteral("00001111 "), QStringLiteral(" 00002222"));
            // The timer runs again when OK failed and the dialog stays open.
            timerOn = Dialog.ScanTimerOn();
        };
        FPage->Btn_SettingManangerCardClick();
        QCOMPARE(shownAdd, QStringLiteral("00000777"));
        QCOMPARE(shownDel, QStringLiteral("00000000"));
        QCOMPARE(closed, failAt == 0);
        QCOMPARE(timerOn, failAt != 0);
        // C0, then C5 for the add card and C6 for the del card.
        QCOMPARE(W.Codes(), failAt ? CodeList({0xC0, 0xC5}) : CodeList({0xC0, 0xC5, 0xC6}));
        QCOMPARE(W.Sim->State().MCardAdd, addOnStation);
        QCOMPARE(W.Sim->State().MCardDel, delOnStation);
        QCOMPARE(W.Prompts.Messages(), failAt ? QStringList {"error: " + Txt::APP_DownloadFail}
                                              : QStringList {"info: " + Txt::APP_ManageCardAddSucc});
    }

    // A scanned card goes into the focused field; from the first field the
    // focus moves on; with neither focused it is dropped.
    void masterCardScan_data()
    {
        // Rows: field focused at the tick, field written, and field focused after, -1 for none.
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("focusedAfter");
        QTest::newRow("add field") << int(TMCardField::CardAdd) << int(TMCardField::CardAdd) << int(TMCardField::CardDel);
        QTest::newRow("delete field") << int(TMCardField::CardDel) << int(TMCardField::CardDel) << -1;
        QTest::newRow("neither") << int(TMCardField::None) << -1 << -1;
    }
    void masterCardScan()
    {
        QFETCH(int, focus);
        QFETCH(int, written);
        QFETCH(int, focusedAfter);
        // Starts with no master cards.
        TMasterCardLogic dialog(W.Context, *FCards, QString(), QString());
        TFakeCardDialog window;
        dialog.AttachDialog(&window);
        dialog.FormActivate();
        W.Sim->PresentCard(QStringLiteral("00000314"));
        // One tick with the given focus.
        dialog.ScanTimerTimer(TMCardField(focus));
        // -1 when nothing was written or focused.
        const int wroteTo = window.Scanned.isEmpty() ? -1 : int(window.Scanned.first().first);
        const QString wrote = window.Scanned.isEmpty() ? QString() : window.Scanned.first().second;
        const int focused = window.Focused.isEmpty() ? -1 : int(window.Focused.first());
        QCOMPARE(wroteTo, written);
        QCOMPARE(wrote.isEmpty(), written < 0);
        QCOMPARE(focused, focusedAfter);
        // C9 arm on activation, C8 poll, C9 arm again after the card, whatever the focus.
        QCOMPARE(W.Codes(), CodeList({0xC9, 0xC8, 0xC9}));
        // The timer keeps running after the scan.
        QVERIFY(dialog.ScanTimerOn());
    }

    // The command-line counterparts, without dialogs or questions.
    void withoutDialogs()
    {
        // 16 cards before.
        const QList<TSimCard> before = W.Sim->State().Cards;
        const QString path = FilePath(QStringLiteral("cli.acd"));
        // Backup to the file without a save dialog.
        FPage->BackupAccess(path);
        // Removes two of the 16, leaving 14.
        FPage->DeleteCards({before[0].CardNo, before[5].CardNo});
        QCOMPARE(W.Sim->State().Cards.size(), 14);
        // Restoring the backup brings back every card number held before.
        FPage->RestoreAccess(path);
        QCOMPARE(CardNosOf(W.Sim->State().Cards), CardNosOf(before));
        FPage->AddCard(QStringLiteral("00000099"), QStringLiteral("04"));
        // Sets both master cards.
        FPage->SetMasterCards(QStringLiteral("00000001"), QStringLiteral("00000002"));
        QCOMPARE(W.Sim->State().MCardDel, QStringLiteral("00000002"));
        FPage->ClearCards();
        QVERIFY(W.Sim->State().Cards.isEmpty());
        // No prompt was needed and no error was shown.
        QVERIFY(W.Prompts.Unexpected().isEmpty());
        QVERIFY(W.Prompts.Errors().isEmpty());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDeviceCardPage)
#include "tst_device_card_page.moc"
