/*
 * Drives the door station's card features from the device card page: backup to a card file and
 * restore from one, adding single cards, viewing, deleting and clearing cards, and setting the two
 * master cards. Each page action checks the link and access support through TCardOperations. It
 * then either runs a dialog through View() with a logic object or, in the variants that take
 * arguments, performs the same steps directly. TCardScanDialogLogic gives the card input and
 * master card dialogs a timer that polls for presented cards; the timer is off while a write runs.
 * Restore and Clear first save the cards with BackupBeforeClear and mention that file in their
 * final message.
 */
#include "workspace/device_card_page.h"

#include <QScopeGuard>

#include <QDir>

#include "common/errors.h"
#include "common/prompts.h"
#include "common/save_file.h"
#include "common/user_file.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "workspace/card_ops.h"
#include "workspace/card_view.h"

namespace {

constexpr int AddCardTimeOut = 2000;
constexpr int MasterCardTimeOut = 2000;

// Maximum of the progress bar for a download of CardCount cards: a step for
// each 0xC4, one after packing, and the clear.
int DownloadProgressMax(int CardCount)
{
    // This is a ceiling division plus three. With a CardsPerWrite of 10, 25 cards give 3 writes +
    // 3 = 6, and 0 cards give 3.
    return (CardCount + TCardOperations::CardsPerWrite - 1) / TCardOperations::CardsPerWrite + 3;
}

} // namespace

TFileDialogOptions AccessFileDialog(const QString &Title, bool Save)
{
    TFileDialogOptions dialog;
    dialog.Title = Title;
    dialog.Filter = QStringLiteral("%1|*.acd|%2|*.*").arg(Txt::Label_FilterCardFile, Txt::Label_FilterAllFiles);
    dialog.DefaultExt = QStringLiteral("*.acd");
    dialog.MustExist = !Save;
    dialog.ConfirmOverwrite = Save;
    return dialog;
}

// ---- the scanning dialogs ----

TCardScanDialogLogic::TCardScanDialogLogic(TWorkspaceContext &Context, TCardOperations &Cards)
    : FContext(Context), FCards(Cards)
{
}

void TCardScanDialogLogic::ScanTimer(bool On)
{
    // The flag is kept even without a dialog, so FormActivate can tell that the timer is already
    // on.
    FScanTimerOn = On;
    if (FDialog)
        FDialog->SetScanTimer(On);
}

bool TCardScanDialogLogic::ArmCardScan()
{
    if (!FContext.DeviceLinked())
        return false;
    return FCards.ArmCardScan();
}

void TCardScanDialogLogic::FormActivate()
{
    // A repeated activation while the timer runs does not re-arm the scan.
    if (FScanTimerOn)
        return;
    // The timer starts even when arming fails or no device is linked. ScanTick then does nothing
    // until a link exists.
    ArmCardScan();
    ScanTimer(true);
}

void TCardScanDialogLogic::ScanTick(const std::function<void(const QString &)> &Place)
{
    // FInTick blocks re-entry when the timer fires during a poll still in progress. No poll runs
    // during another device operation.
    if (FInTick || !FContext.DeviceLinked() || FContext.OperationRunning())
        return;
    FInTick = true;
    // The guard clears FInTick and restarts the timer on every exit, including an empty poll or a
    // throw from Place.
    const auto tickEnd = qScopeGuard([this] {
        FInTick = false;
        ScanTimer(true);
    });
    ScanTimer(false);
    const QString cardNo = FCards.PollPresentedCard();
    if (cardNo.isEmpty())
        return;
    // The scan is re-armed before the number is placed, so the next presented card can be read.
    ArmCardScan();
    Place(cardNo);
}

bool TCardScanDialogLogic::RunWithScanOff(const std::function<void()> &Work)
{
    ScanTimer(false);
    // On success, true is returned with the timer left off. ESilentAbort restarts the timer and
    // returns false. Any other exception restarts the timer and propagates.
    try {
        Work();
    } catch (const ESilentAbort &) {
        ScanTimer(true);
        return false;
    } catch (...) {
        ScanTimer(true);
        throw;
    }
    return true;
}

TCardInputLogic::TCardInputLogic(TWorkspaceContext &Context, TCardOperations &Cards)
    : TCardScanDialogLogic(Context, Cards)
{
}

void TCardInputLogic::ValidateCardNo(const QString &CardNo)
{
    FCards.ValidateInputCardNo(CardNo);
}

void TCardInputLogic::AddDeviceCard(const QString &CardNo, const QString &UserCode)
{
    // An empty number passes the rules but cannot travel.
    if (CardNo.isEmpty())
        FContext.Prompts.ShowErrorAbort(Txt::APP_InputCardNo);
    const TDeviceOperation operation(FContext);
    TDeviceCmd_C7_S cmd;
    cmd.AddCard(CardNo, UserCode);
    FCards.ExecuteCardWrite(cmd, AddCardTimeOut);
}

QString TCardInputLogic::Edit_CardNoExit(const QString &Text) const
{
    const QString trimmed = Text.trimmed();
    // Only an entry over eight characters after trimming is cut, to its last eight. For example, "
    // 123456789 " becomes "23456789". Any other entry comes back untrimmed.
    return trimmed.size() > 8 ? trimmed.right(8) : Text;
}

void TCardInputLogic::ScanTimerTimer()
{
    ScanTick([this](const QString &CardNo) {
        if (FDialog)
            FDialog->ShowScannedCard(TMCardField::CardNo, CardNo);
    });
}

bool TCardInputLogic::Btn_OKClick(const QString &CardNoText, const QString &UserCodeText)
{
    const bool added = RunWithScanOff([&] {
        // The number is trimmed before validation and the write, while the user code is passed as
        // typed.
        const QString cardNo = CardNoText.trimmed();
        ValidateCardNo(cardNo);
        AddDeviceCard(cardNo, UserCodeText);
    });
    if (!added)
        return false;
    // UserCode is remembered only after a successful add.
    UserCode = UserCodeText;
    FContext.Prompts.ShowInfo(Txt::APP_CardAddToDevice);
    return true;
}

TMasterCardLogic::TMasterCardLogic(TWorkspaceContext &Context, TCardOperations &Cards,
                                   const QString &MCard_Add, const QString &MCard_Del)
    : TCardScanDialogLogic(Context, Cards), FMCard_Add(MCard_Add), FMCard_Del(MCard_Del)
{
}

void TMasterCardLogic::ValidateCardNo(const QString &CardNo)
{
    FCards.ValidateMasterCardNo(CardNo);
}

void TMasterCardLogic::SetMasterCardAdd(const QString &CardNo)
{
    if (CardNo.isEmpty())
        FContext.Prompts.ShowErrorAbort(Txt::APP_InputCardNo);
    const TDeviceOperation operation(FContext);
    TDeviceCmd_C5_S cmd;
    cmd.SetMCard_Add(CardNo);
    FCards.ExecuteCardWrite(cmd, MasterCardTimeOut);
}

void TMasterCardLogic::SetMasterCardDel(const QString &CardNo)
{
    if (CardNo.isEmpty())
        FContext.Prompts.ShowErrorAbort(Txt::APP_InputCardNo);
    const TDeviceOperation operation(FContext);
    TDeviceCmd_C6_S cmd;
    cmd.SetMCard_Del(CardNo);
    FCards.ExecuteCardWrite(cmd, MasterCardTimeOut);
}

void TMasterCardLogic::ScanTimerTimer(TMCardField Focused)
{
    ScanTick([this, Focused](const QString &CardNo) {
        // With no focused field, the scanned card is discarded.
        if (Focused == TMCardField::None || !FDialog)
            return;
        FDialog->ShowScannedCard(Focused, CardNo);
        // Filling the add card moves focus to the delete field, so the next card presented fills
        // that one.
        if (Focused == TMCardField::CardAdd)
            FDialog->FocusField(TMCardField::CardDel);
    });
}

bool TMasterCardLogic::Btn_OKClick(const QString &CardAddText, const QString &CardDelText)
{
    const bool set = RunWithScanOff([&] {
        const QString cardAdd = CardAddText.trimmed();
        const QString cardDel = CardDelText.trimmed();
        // Both numbers are validated before either write, so an invalid delete card leaves the add
        // card unchanged. A failure in the second write does leave the first one set.
        ValidateCardNo(cardAdd);
        ValidateCardNo(cardDel);
        SetMasterCardAdd(cardAdd);
        SetMasterCardDel(cardDel);
    });
    if (!set)
        return false;
    FContext.Prompts.ShowInfo(Txt::APP_ManageCardAddSucc);
    return true;
}

// ---- the page ----

TDeviceCardPage::TDeviceCardPage(TWorkspaceContext &Context, TCardOperations &Cards)
    : FContext(Context), FCards(Cards)
{
}

void TDeviceCardPage::Backup(const std::function<std::optional<QString>()> &ChooseFile)
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    const std::optional<QString> fileName = ChooseFile();
    if (!fileName)
        return;
    // Nothing is read from the door station for a file that cannot be made.
    CheckSaveTarget(*fileName);
    QString mcardAdd;
    QString mcardDel;
    const std::optional<TCardList> cards = FCards.ReadDeviceCards(mcardAdd, mcardDel);
    // Without a card list, nothing is saved and no message is shown.
    if (!cards)
        return;
    TDevice_VZR40::SaveCardList(*cards, mcardAdd, mcardDel, *fileName);
    FContext.Prompts.ShowInfo(Txt::APP_BackupComplete);
}

void TDeviceCardPage::Btn_BackupAccessClick()
{
    Backup([this] { return FContext.Prompts.ChooseSaveFile(AccessFileDialog(Txt::Label_MM_File_Save, true)); });
}

void TDeviceCardPage::BackupAccess(const QString &FileName)
{
    // The lambda holds FileName by reference, which works because Backup calls it before
    // returning.
    Backup([&FileName] { return std::optional<QString>(FileName); });
}

void TDeviceCardPage::Restore(const std::function<std::optional<QString>()> &ChooseFile)
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    const std::optional<QString> fileName = ChooseFile();
    if (!fileName)
        return;
    // A missing file would load as an empty list and clear the door station;
    // what is there but is no file the loader refuses.
    if (UserFile(*fileName).Kind == TUserFileKind::Missing)
        throw EFileError(Txt::APP_NoSuchFile.arg(QDir::toNativeSeparators(*fileName)));
    QString mcardAdd;
    QString mcardDel;
    const TCardList cards = TDevice_VZR40::LoadCardList(*fileName, mcardAdd, mcardDel);
    // The loaded cards are shown first. In Download mode a refusal aborts silently before anything
    // is backed up or sent.
    ShowCardView(TCardViewMode::Download, cards, mcardAdd, mcardDel);
    // Packed before the clear: a card that cannot travel leaves the door
    // station's cards as they are.
    const TCardFrames frames = FCards.PackCardFrames(cards);

    QString saved;
    {
        // The backup, progress and replacement all run inside one device operation. The progress
        // scope closes before the final message.
        const TDeviceOperation operation(FContext);
        const TProgressScope progress(FContext.Prompts);
        saved = FCards.BackupBeforeClear();
        FContext.Prompts.SetProgressMax(DownloadProgressMax(int(cards.size())));
        FContext.Prompts.StepProgress(2);
        FContext.Prompts.SetStatusText(Txt::APP_Downloading);
        FCards.ReplaceDeviceCards(frames, int(cards.size()), saved);
    }
    FContext.Prompts.ShowInfo(TCardOperations::WithBackupNote(Txt::APP_RestoreSucc, saved));
}

void TDeviceCardPage::Btn_RestoreAccessClick()
{
    Restore([this] { return FContext.Prompts.ChooseOpenFile(AccessFileDialog(Txt::Label_MM_File_Open, false)); });
}

void TDeviceCardPage::RestoreAccess(const QString &FileName)
{
    Restore([&FileName] { return std::optional<QString>(FileName); });
}

void TDeviceCardPage::Btn_AddAccessClick()
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    TCardInputLogic dialog(FContext, FCards);
    // The input dialog reopens for as long as it returns true, so several cards can be added in
    // turn with the same logic object.
    while (View().RunCardInputDialog(dialog)) {
    }
}

void TDeviceCardPage::AddCard(const QString &CardNo, const QString &UserCode)
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    TCardInputLogic dialog(FContext, FCards);
    // This does the dialog's OK steps without the scan timer or the dialog.
    const QString cardNo = CardNo.trimmed();
    dialog.ValidateCardNo(cardNo);
    dialog.AddDeviceCard(cardNo, UserCode);
    FContext.Prompts.ShowInfo(Txt::APP_CardAddToDevice);
}

std::optional<TCardList> TDeviceCardPage::ReadCardsChecked(QString &MCard_Add, QString &MCard_Del)
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    return FCards.ReadDeviceCards(MCard_Add, MCard_Del);
}

void TDeviceCardPage::Btn_DeleteAccessClick()
{
    QString mcardAdd;
    QString mcardDel;
    if (const auto cards = ReadCardsChecked(mcardAdd, mcardDel))
        ShowCardView(TCardViewMode::Delete, *cards, mcardAdd, mcardDel);
}

void TDeviceCardPage::Btn_ViewCardClick()
{
    QString mcardAdd;
    QString mcardDel;
    if (const auto cards = ReadCardsChecked(mcardAdd, mcardDel))
        ShowCardView(TCardViewMode::View, *cards, mcardAdd, mcardDel);
}

std::optional<TCardList> TDeviceCardPage::ViewCards(QString &MCard_Add, QString &MCard_Del)
{
    return ReadCardsChecked(MCard_Add, MCard_Del);
}

void TDeviceCardPage::DeleteCards(const QStringList &CardNos)
{
    QString mcardAdd;
    QString mcardDel;
    const auto cards = ReadCardsChecked(mcardAdd, mcardDel);
    if (!cards)
        return;
    TCardViewLogic view(FContext, FCards, TCardViewMode::Delete, mcardAdd, mcardDel);
    view.SetCardList(*cards);
    // Every row whose card number is in CardNos is ticked. Numbers not on the station are ignored.
    for (int row = 0; row < int(cards->size()); ++row) {
        if (CardNos.contains((*cards)[size_t(row)].FCardNo))
            view.SetSelected(row, true);
    }
    // Rows are deleted last first, one command per card; a failure stops at that card.
    view.DeleteSelected();
}

void TDeviceCardPage::ShowCardView(TCardViewMode Mode, const TCardList &Cards, const QString &MCard_Add,
                                   const QString &MCard_Del)
{
    TCardViewLogic view(FContext, FCards, Mode, MCard_Add, MCard_Del);
    view.SetCardList(Cards);
    // Only a refused Download dialog aborts; closing the View or Delete dialog simply returns.
    if (!View().ShowCardView(Mode, view) && Mode == TCardViewMode::Download)
        SilentAbort();
}

void TDeviceCardPage::Btn_ClearCardClick()
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    if (!FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmClearAccessData))
        return;
    Clear();
}

void TDeviceCardPage::ClearCards()
{
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    Clear();
}

void TDeviceCardPage::Clear()
{
    QString saved;
    {
        const TDeviceOperation operation(FContext);
        {
            const TProgressScope progress(FContext.Prompts);
            saved = FCards.BackupBeforeClear();
        }
        FCards.ClearDeviceCards(saved);
    }
    FContext.Prompts.ShowInfo(TCardOperations::WithBackupNote(Txt::APP_ClearAccessDataSucc, saved));
}

void TDeviceCardPage::ReadMasterCards(QString &MCard_Add, QString &MCard_Del)
{
    FCards.CheckDeviceLinked();
    const auto summary = FCards.ReadCardSummary();
    // Access support is read from the summary instead of CheckAccessSupport, so a single read both
    // checks support and supplies the master cards.
    if (!summary->HavAccess())
        FContext.Prompts.ShowErrorAbort(Txt::APP_NotSupportAccess);
    MCard_Add = summary->MCard_Add();
    MCard_Del = summary->MCard_Del();
}

void TDeviceCardPage::Btn_SettingManangerCardClick()
{
    QString mcardAdd;
    QString mcardDel;
    ReadMasterCards(mcardAdd, mcardDel);
    // The dialog starts with the station's current master cards.
    TMasterCardLogic dialog(FContext, FCards, mcardAdd, mcardDel);
    View().RunMasterCardDialog(dialog);
}

void TDeviceCardPage::SetMasterCards(const QString &MCard_Add, const QString &MCard_Del)
{
    QString mcardAdd;
    QString mcardDel;
    // The current master cards are read here only for the link and access checks. The values
    // written are the trimmed arguments.
    ReadMasterCards(mcardAdd, mcardDel);
    TMasterCardLogic dialog(FContext, FCards, mcardAdd, mcardDel);
    const QString cardAdd = MCard_Add.trimmed();
    const QString cardDel = MCard_Del.trimmed();
    dialog.ValidateCardNo(cardAdd);
    dialog.ValidateCardNo(cardDel);
    dialog.SetMasterCardAdd(cardAdd);
    dialog.SetMasterCardDel(cardDel);
    FContext.Prompts.ShowInfo(Txt::APP_ManageCardAddSucc);
}
