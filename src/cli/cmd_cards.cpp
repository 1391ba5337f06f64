/*
 * Runs the cards command: RunCards chooses an operation by its first argument, parses the rest
 * against that operation's own options, and runs it. Operations that talk to the door station
 * build a TCliSession, check every local input inside session.Run before Connect, then drive the
 * workspace's card page or card logic. Export and import only convert files, under RunCommand with
 * their own prompts and no connection. Argument problems return ExitUsage before any session is
 * made.
 */
#include <QDir>

#include "cli/cli.h"
#include "cli/session.h"
#include "common/errors.h"
#include "common/save_file.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "common/user_file.h"
#include "workspace/card_csv.h"
#include "workspace/card_ops.h"
#include "workspace/card_view.h"
#include "workspace/device_card_page.h"

namespace Cli {

namespace {

// Passed to UsageError so that every usage message shows the cards synopsis.
const QString Cards = QStringLiteral("cards");

// The rules a card number must pass before any exchange: empty, length,
// digits, range. The master-card rule needs the door station.
void CheckCardFormat(TPrompts &Prompts, const QString &CardNo)
{
    // An empty number gets the card-number input text; otherwise CardNoFormatError returns the
    // broken rule's message, empty when the format passes.
    if (CardNo.isEmpty())
        Prompts.ShowErrorAbort(Txt::APP_InputCardNo);
    const QString error = TCardOperations::CardNoFormatError(CardNo);
    if (!error.isEmpty())
        Prompts.ShowErrorAbort(error);
}

bool IsUserCode(const QString &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok, 10);
    // Exactly two digits from 00 to 32: "07" passes, while "7" fails on length, "+7" on its first
    // character and "33" on range.
    return ok && Text.size() == 2 && Text.at(0).isDigit() && Text.at(1).isDigit() && value >= 0 && value <= 32;
}

int Backup(const TContext &Context, const TCommandArgs &Args)
{
    if (Args.Positional.size() != 1)
        return UsageError(Cards, QStringLiteral("cards backup needs one file"));
    const QString fileName = Args.Positional.first();
    TCliSession session(Context);
    return session.Run([&] {
        // The target is checked before Connect, so a path that cannot be written fails with no
        // exchange.
        CheckSaveTarget(fileName);
        session.Connect();
        session.Workspace().DeviceCardPage().BackupAccess(fileName);
    });
}

int Restore(const TContext &Context, const TCommandArgs &Args)
{
    if (Args.Positional.size() != 1)
        return UsageError(Cards, QStringLiteral("cards restore needs one file"));
    const QString fileName = Args.Positional.first();
    TCliSession session(Context);
    return session.Run([&] {
        // Everything that can refuse the file does so before the door
        // station's cards are cleared, and before any exchange at all.
        if (!RegularFileOrMissing(fileName, QStringLiteral("an access-card file")))
            throw EFileError(QStringLiteral("Cannot read \"%1\": no such file").arg(QDir::toNativeSeparators(fileName)));
        QString mcardAdd;
        QString mcardDel;
        // The master cards read from the file are discarded here; the list serves only the count
        // check below.
        const TCardList cards = TDevice_VZR40::LoadCardList(fileName, mcardAdd, mcardDel);
        if (int(cards.size()) > MaxListCards)
            session.Prompts().ShowErrorAbort(QStringLiteral("\"%1\" holds %2 cards; the door station keeps at most %3. Nothing was sent.")
                               .arg(QDir::toNativeSeparators(fileName))
                               .arg(cards.size())
                               .arg(MaxListCards));
        session.Workspace().Cards().PackCardFrames(cards);

        session.Connect();
        // The backup taken before the cards are cleared stays on unless --no-backup is given.
        session.Workspace().Cards().SetBackupBeforeClear(!Args.Has(QStringLiteral("--no-backup")));
        session.Prompts().SetStatusText(Txt::APP_Downloading);
        session.Workspace().DeviceCardPage().RestoreAccess(fileName);
    });
}

int List(const TContext &Context, const TCommandArgs &Args)
{
    if (!Args.Positional.isEmpty())
        return UsageError(Cards, QStringLiteral("cards list takes no arguments"));
    TCliSession session(Context);
    return session.Run([&] {
        session.Connect();
        QString mcardAdd;
        QString mcardDel;
        // An empty result means the door station has no access cards support.
        const std::optional<TCardList> cards = session.Workspace().DeviceCardPage().ViewCards(mcardAdd, mcardDel);
        if (!cards)
            session.Prompts().ShowErrorAbort(Txt::APP_NotSupportAccess);
        // One "CARDNO USERCODE" line per card on standard output, for scripts to read.
        for (const TCardItem &card : *cards)
            PrintLine(stdout, card.FCardNo + QLatin1Char(' ') + card.FUserCode);
    });
}

int Clear(const TContext &Context, const TCommandArgs &Args)
{
    if (!Args.Positional.isEmpty())
        return UsageError(Cards, QStringLiteral("cards clear takes no arguments"));
    TCliSession session(Context);
    // The --yes check comes before any connection and fails with ExitFailure, not a usage error,
    // with the cause as a detail shown even when quiet.
    if (!Args.Has(QStringLiteral("--yes"))) {
        session.Prompts().ShowError(Txt::APP_ConfirmClearAccessData);
        session.Prompts().ShowDetail(QStringLiteral("Refused: give --yes to clear every user card of the door station."));
        return ExitFailure;
    }
    return session.Run([&] {
        session.Connect();
        session.Workspace().Cards().SetBackupBeforeClear(!Args.Has(QStringLiteral("--no-backup")));
        session.Workspace().DeviceCardPage().ClearCards();
    });
}

int Add(const TContext &Context, const TCommandArgs &Args)
{
    if (Args.Positional.size() != 1)
        return UsageError(Cards, QStringLiteral("cards add needs one card number"));
    // A missing --user-code means "00"; a bad one is a usage error before any session exists.
    const QString userCode = Args.Has(QStringLiteral("--user-code")) ? Args.Value(QStringLiteral("--user-code"))
                                                                       : QStringLiteral("00");
    if (!IsUserCode(userCode))
        return UsageError(Cards, QStringLiteral("the user code must be 00 to 32, not '%1'").arg(userCode));
    const QString cardNo = Args.Positional.first().trimmed();
    TCliSession session(Context);
    return session.Run([&] {
        CheckCardFormat(session.Prompts(), cardNo);
        session.Connect();
        TDeviceWorkspace &workspace = session.Workspace();
        // The record learns the master cards, as when the door station was
        // found, so that the input dialog's master-card rule holds.
        {
            // The block ends the operation object once the summary is read, before AddCard starts
            // its own work.
            const TDeviceOperation operation(workspace.Context());
            workspace.InfoPage().ReadAccessSummary();
        }
        workspace.DeviceCardPage().AddCard(cardNo, userCode);
    });
}

int Delete(const TContext &Context, const TCommandArgs &Args)
{
    if (Args.Positional.isEmpty())
        return UsageError(Cards, QStringLiteral("cards delete needs at least one card number"));
    QStringList cardNos;
    // Numbers are trimmed and repeats dropped in first-seen order: "A B A" deletes A, then B.
    for (const QString &arg : Args.Positional) {
        const QString cardNo = arg.trimmed();
        if (!cardNos.contains(cardNo))
            cardNos << cardNo;
    }
    TCliSession session(Context);
    return session.Run([&] {
        // Every number is checked before Connect, so one bad number sends nothing at all.
        for (const QString &cardNo : cardNos)
            CheckCardFormat(session.Prompts(), cardNo);
        session.Connect();
        TDeviceWorkspace &workspace = session.Workspace();
        workspace.Cards().CheckDeviceLinked();
        workspace.Cards().CheckAccessSupport();
        TCardViewLogic view(workspace.Context(), workspace.Cards(), TCardViewMode::Delete);
        {
            // One operation object spans every deletion, and a single completion message follows
            // them all.
            const TDeviceOperation operation(workspace.Context());
            for (const QString &cardNo : cardNos)
                view.DeleteCardFromDevice(cardNo);
        }
        session.Prompts().ShowInfo(Txt::APP_DeleteComplete);
    });
}

// Shows the two master cards, and sets the ones given; the other keeps the
// door station's value since nothing is sent for it.
int Master(const TContext &Context, const TCommandArgs &Args)
{
    if (!Args.Positional.isEmpty())
        return UsageError(Cards, QStringLiteral("cards master takes only --add CARD and --delete CARD"));
    // Has tells whether an option was given; Value gives "" for an absent one, so the two are read
    // separately.
    const bool setAdd = Args.Has(QStringLiteral("--add"));
    const bool setDel = Args.Has(QStringLiteral("--delete"));
    const QString cardAdd = Args.Value(QStringLiteral("--add")).trimmed();
    const QString cardDel = Args.Value(QStringLiteral("--delete")).trimmed();
    TCliSession session(Context);
    return session.Run([&] {
        if (setAdd)
            CheckCardFormat(session.Prompts(), cardAdd);
        if (setDel)
            CheckCardFormat(session.Prompts(), cardDel);
        session.Connect();
        TDeviceWorkspace &workspace = session.Workspace();
        workspace.Cards().CheckDeviceLinked();
        // The summary supplies both the access-support flag and the current master cards the logic
        // starts from.
        const std::unique_ptr<TDeviceCmd_C0_R> summary = workspace.Cards().ReadCardSummary();
        if (!summary->HavAccess())
            session.Prompts().ShowErrorAbort(Txt::APP_NotSupportAccess);
        TMasterCardLogic dialog(workspace.Context(), workspace.Cards(), summary->MCard_Add(), summary->MCard_Del());
        // The shown values start as the door station's and are replaced only by the ones just set.
        QString shownAdd = dialog.MCard_Add();
        QString shownDel = dialog.MCard_Del();
        if (setAdd) {
            dialog.ValidateCardNo(cardAdd);
            dialog.SetMasterCardAdd(cardAdd);
            shownAdd = cardAdd;
        }
        if (setDel) {
            dialog.ValidateCardNo(cardDel);
            dialog.SetMasterCardDel(cardDel);
            shownDel = cardDel;
        }
        // The success message appears only when something was set; the two master-card lines
        // always go to standard output.
        if (setAdd || setDel)
            session.Prompts().ShowInfo(Txt::APP_ManageCardAddSucc);
        PrintLine(stdout, QStringLiteral("master-card-add: ") + shownAdd);
        PrintLine(stdout, QStringLiteral("master-card-delete: ") + shownDel);
    });
}

// An access-card file as CSV, and back; no door station is needed. A file
// that is refused writes nothing.
int Export(const TContext &Context, const TCommandArgs &Args)
{
    if (Args.Positional.size() != 2)
        return UsageError(Cards, QStringLiteral("cards export needs an access-card file and a CSV file"));
    // No session or connection: the command's own prompts carry errors and the count.
    TCliPrompts prompts(Context.Quiet);
    return RunCommand(prompts, [&] {
        QString mcardAdd;
        QString mcardDel;
        if (!RegularFileOrMissing(Args.Positional.at(0), QStringLiteral("an access-card file")))
            throw EFileError(QStringLiteral("Cannot read \"%1\": no such file").arg(QDir::toNativeSeparators(Args.Positional.at(0))));
        const TCardList cards = TDevice_VZR40::LoadCardList(Args.Positional.at(0), mcardAdd, mcardDel);
        // The CSV target is checked only after the card file has loaded, and before anything is
        // written.
        CheckSaveTarget(Args.Positional.at(1));
        WriteCsvFile(Args.Positional.at(1), CardCsvRows(cards));
        // ShowDetail, so the count appears even with --quiet.
        prompts.ShowDetail(QStringLiteral("%1 cards exported").arg(cards.size()));
    });
}

int Import(const TContext &Context, const TCommandArgs &Args)
{
    if (Args.Positional.size() != 2)
        return UsageError(Cards, QStringLiteral("cards import needs a CSV file and an access-card file"));
    TCliPrompts prompts(Context.Quiet);
    return RunCommand(prompts, [&] {
        // The CSV is converted with an empty base list and empty master cards, and the card file
        // is saved with empty master cards.
        const TCardList cards = CardsFromCsv(ReadCsvFile(Args.Positional.at(0)), TCardList(), QString(), QString());
        CheckSaveTarget(Args.Positional.at(1));
        TDevice_VZR40::SaveCardList(cards, QString(), QString(), Args.Positional.at(1));
        prompts.ShowDetail(QStringLiteral("%1 cards imported").arg(cards.size()));
    });
}

} // namespace

int RunCards(const TContext &Context, const QStringList &Args)
{
    if (Args.isEmpty())
        return UsageError(Cards, QStringLiteral("a card operation is needed"));
    const QString operation = Args.first();
    struct TOperation {
        QString Name;
        QList<TArgInfo> Known;
        int (*Run)(const TContext &, const TCommandArgs &);
    };
    // Each operation's own options; an empty list means that any option given to it is refused.
    static const QList<TOperation> operations {
        {QStringLiteral("backup"), {}, &Backup},
        {QStringLiteral("restore"), {{QStringLiteral("--no-backup"), false}}, &Restore},
        {QStringLiteral("list"), {}, &List},
        {QStringLiteral("clear"), {{QStringLiteral("--yes"), false}, {QStringLiteral("--no-backup"), false}}, &Clear},
        {QStringLiteral("export"), {}, &Export},
        {QStringLiteral("import"), {}, &Import},
        {QStringLiteral("add"), {{QStringLiteral("--user-code"), true}}, &Add},
        {QStringLiteral("delete"), {}, &Delete},
        {QStringLiteral("master"), {{QStringLiteral("--add"), true}, {QStringLiteral("--delete"), true}}, &Master},
    };
    for (const TOperation &op : operations) {
        if (op.Name != operation)
            continue;
        TCommandArgs args;
        QString error;
        // mid(1) drops the operation's name, so only its arguments are parsed.
        if (!ParseCommandArgs(Args.mid(1), op.Known, args, error))
            return UsageError(Cards, error);
        return op.Run(Context, args);
    }
    return UsageError(Cards, QStringLiteral("unknown card operation '%1'").arg(operation));
}

} // namespace Cli
