/*
 * Backs the access-card file page, an in-memory dataset Query_Access of card numbers and user
 * codes that can be bound to a file and sent to the door station through TCardOperations. Dataset
 * event handlers check each edit against the card limit, duplicates and the card-number rules.
 * Bulk loads set FLoadingAccess so that BeforePost and AfterPost stand aside, and a scope guard
 * calling EndLoading clears it again. FAccessFileChange records unsaved edits and makes
 * QuerySaveAccessFile ask before a new list, an open or a switch to the device pager. A timer can
 * poll the door station's reader and feed each card it presents through the quick-input path.
 */
#include "workspace/card_file_page.h"

#include <QDir>
#include <QScopeGuard>
#include <QSet>

#include "common/errors.h"
#include "common/my_simple_dataset.h"
#include "common/prompts.h"
#include "common/user_file.h"
#include "l10n/language_str.h"
#include "workspace/card_csv.h"
#include "workspace/card_ops.h"
#include "workspace/device_card_page.h"
#include "workspace/table_fields.h"
#include "workspace/workspace_view.h"

namespace {

const QString &CardNoField = AccessField::CardNo;
const QString &UserCodeField = AccessField::UserCode;

// The dialogs require an existing file; a name from elsewhere is held to
// the same rule instead of reading as an empty list. What is there but is no
// file the loader refuses.
void CheckFileExists(const QString &FileName)
{
    // Only a missing name is refused here; anything else is left to the loader.
    if (UserFile(FileName).Kind == TUserFileKind::Missing)
        throw EFileError(Txt::APP_NoSuchFile.arg(QDir::toNativeSeparators(FileName)));
}

// Drops a row left half inserted by a failure, so the table is browsable.
void DropPendingInsert(TMySimpleADODataset &Table)
{
    // Only a pending insert is cancelled; a row in plain edit state is left as it is.
    if (Table.State() == dsInsert)
        Table.Cancel();
}

} // namespace

void DeclareAccessTable(TMySimpleADODataset &Query_Access)
{
    Query_Access.SetName(QStringLiteral("Query_Access"));
    // The card number is declared required, and the user code is not.
    TField &userCode = Query_Access.AddField(AccessField::UserCode, ftString, 10, QStringLiteral("User Code"));
    userCode.Alignment = Qt::AlignCenter;
    TField &cardNo = Query_Access.AddField(AccessField::CardNo, ftString, 20, QStringLiteral("Card No."));
    cardNo.Alignment = Qt::AlignCenter;
    cardNo.Required = true;
}

TCardFilePage::TCardFilePage(TWorkspaceContext &Context, TCardOperations &Cards)
    : FContext(Context), FCards(Cards)
{
    DeclareAccessTable(Query_Access);
    // The handlers are wired before NewAccessList creates the dataset, so they are in place from
    // its first row.
    Query_Access.BeforeInsert = [this](TMySimpleADODataset &ds) { Query_AccessBeforeInsert(ds); };
    Query_Access.OnNewRecord = [this](TMySimpleADODataset &ds) { Query_AccessNewRecord(ds); };
    Query_Access.AfterEdit = [this](TMySimpleADODataset &ds) { Query_AccessAfterEdit(ds); };
    Query_Access.BeforePost = [this](TMySimpleADODataset &ds) { Query_AccessBeforePost(ds); };
    Query_Access.AfterPost = [this](TMySimpleADODataset &ds) { Query_AccessAfterPost(ds); };
    Query_Access.AfterDelete = [this](TMySimpleADODataset &ds) { Query_AccessAfterDelete(ds); };
    Query_Access.AfterOpen = [this](TMySimpleADODataset &ds) { Query_AccessAfterOpen(ds); };
    Query_Access.FieldByName(CardNoField).OnChange = [this](TField &f) { Query_AccessCardNoChange(f); };
    ApplyLanguage();
    NewAccessList();
}

void TCardFilePage::ApplyLanguage()
{
    Query_Access.FieldByName(UserCodeField).SetDisplayLabel(Txt::Field_Query_AccessUserCode);
    Query_Access.FieldByName(CardNoField).SetDisplayLabel(Txt::Field_Query_AccessCardNo);
}

// ---- table rules ----

void TCardFilePage::Query_AccessBeforeInsert(TMySimpleADODataset &DataSet)
{
    // This check is not skipped during bulk loads, so an insert past the limit aborts even there.
    if (DataSet.RecordCount() >= MaxListCards)
        FContext.Prompts.ShowErrorAbort(Txt::APP_MaxCardError);
}

void TCardFilePage::Query_AccessNewRecord(TMySimpleADODataset &DataSet)
{
    // Every new row starts with user code "00".
    DataSet.FieldByName(UserCodeField).SetAsString(QStringLiteral("00"));
}

void TCardFilePage::Query_AccessAfterEdit(TMySimpleADODataset &DataSet)
{
    // The number from before the edit lets BeforePost tell whether it changed, so a row posted
    // unchanged is not reported as a duplicate of itself.
    FSaveCardNo = DataSet.FieldByName(CardNoField).AsString();
}

void TCardFilePage::Query_AccessCardNoChange(TField &Sender)
{
    const QString cardNo = Sender.AsString();
    // Only the last eight characters are kept, so "123456789" becomes "23456789". The shortened
    // value does not trigger this again.
    if (cardNo.size() > 8)
        Sender.SetAsString(cardNo.right(8));
}

void TCardFilePage::Query_AccessBeforePost(TMySimpleADODataset &DataSet)
{
    // Rows inserted by a bulk load skip these checks; their cards were filtered or checked before
    // insertion.
    if (FLoadingAccess)
        return;
    const QString cardNo = DataSet.FieldByName(CardNoField).AsString();
    // The duplicate search runs only for new rows and renumbered ones.
    if (DataSet.State() == dsInsert || cardNo != FSaveCardNo) {
        if (DataSet.UnderFindRecord(CardNoField, cardNo, QString(), QString())) {
            FContext.Prompts.ShowError(Txt::APP_AlreadyExistsCardNo);
            View().FocusCardNoCell();
            SilentAbort();
        }
    }
    if (!FCards.CheckCardNo(cardNo))
        SilentAbort();
}

void TCardFilePage::Query_AccessAfterPost(TMySimpleADODataset &DataSet)
{
    if (FLoadingAccess)
        return;
    // The count is refreshed here, because bulk loads skip this and refresh it once in EndLoading.
    View().SetCardCount(DataSet.RecordCount());
    FAccessFileChange = true;
}

void TCardFilePage::Query_AccessAfterDelete(TMySimpleADODataset &DataSet)
{
    // A deletion updates the count and marks the list changed, the same as a post.
    Query_AccessAfterPost(DataSet);
}

void TCardFilePage::Query_AccessAfterOpen(TMySimpleADODataset &DataSet)
{
    View().SetCardCount(DataSet.RecordCount());
}

// ---- the list and its file ----

void TCardFilePage::NewAccessList()
{
    if (Query_Access.Active())
        Query_Access.Close();
    Query_Access.CreateDataSet();
    // With no file name, the next Save asks for one.
    FCurrAccessFile.clear();
    View().SetCurrentAccessFileLabel(Txt::APP_UnNamed);
}

void TCardFilePage::BindFile(const QString &FileName)
{
    FCurrAccessFile = FileName;
    View().SetCurrentAccessFileLabel(QDir::toNativeSeparators(FileName));
}

TCardList TCardFilePage::RowCards()
{
    // A row still being edited is posted first, so it is included and checked.
    Query_Access.CheckBrowseMode();
    const int cardNo = Query_Access.FieldByName(CardNoField).Index();
    const int userCode = Query_Access.FieldByName(UserCodeField).Index();
    TCardList cards;
    cards.reserve(size_t(Query_Access.RecordCount()));
    // Rows are read by index through ViewValue, so the dataset cursor does not move.
    for (int row = 0; row < Query_Access.RecordCount(); ++row)
        cards.push_back({Query_Access.ViewValue(row, cardNo).toString(),
                         Query_Access.ViewValue(row, userCode).toString(), QString()});
    return cards;
}

TCardList TCardFilePage::CollectGridCards()
{
    TCardList cards;
    {
        const TControlsDisabled frozen(Query_Access);
        cards = RowCards();
        // Unlike SaveAccessFile, this leaves the cursor on the first row.
        Query_Access.First();
    }
    return cards;
}

void TCardFilePage::SaveAccessFile(const QString &FileName)
{
    TCardList cards;
    {
        const TControlsDisabled frozen(Query_Access);
        cards = RowCards();
    }
    // The list is saved with empty master card values.
    TDevice_VZR40::SaveCardList(cards, QString(), QString(), FileName);
}

void TCardFilePage::QuerySaveAccessFile()
{
    if (!FAccessFileChange)
        return;
    // Yes saves, and No goes on without saving. Cancel aborts the calling action.
    switch (FContext.Prompts.ConfirmYesNoCancel(Txt::APP_QuerySaveAccessFile)) {
    case TConfirmResult::Yes:
        // Going on after a cancelled save dialog would drop the list the
        // user has just asked to keep.
        if (!Btn_SaveAccessFileClick())
            SilentAbort();
        break;
    case TConfirmResult::No:
        break;
    case TConfirmResult::Cancel:
        SilentAbort();
    }
}

void TCardFilePage::Btn_NewAccessFileClick()
{
    QuerySaveAccessFile();
    NewAccessList();
    // The flag is reset only after the list is replaced; an abort in QuerySaveAccessFile leaves
    // both untouched.
    FAccessFileChange = false;
}

void TCardFilePage::Btn_OpenAccessFileClick()
{
    QuerySaveAccessFile();
    const std::optional<QString> fileName = FContext.Prompts.ChooseOpenFile(AccessFileDialog(Txt::Label_MM_File_Open, false));
    if (!fileName)
        return;
    OpenAccessFile(*fileName);
}

void TCardFilePage::OpenAccessFile(const QString &FileName)
{
    CheckFileExists(FileName);
    // Read first: a file that cannot be read leaves the list as it was.
    QString mcardAdd;
    QString mcardDel;
    const TCardList cards = TDevice_VZR40::LoadCardList(FileName, mcardAdd, mcardDel);

    // The guard is declared first, so even if an insert throws, the half-inserted row is dropped
    // and the loading flag is cleared.
    const auto loadEnd = qScopeGuard([this] { EndLoading(); });
    FLoadingAccess = true;
    NewAccessList();
    // NewAccessList has just set the label to the unnamed text, so the file name is shown again
    // here.
    View().SetCurrentAccessFileLabel(QDir::toNativeSeparators(FileName));
    InsertRows(cards);
    FAccessFileChange = false;
    FCurrAccessFile = FileName;
}

bool TCardFilePage::Btn_SaveAccessFileClick()
{
    // This returns false only when the save dialog is cancelled; a save that throws propagates.
    if (!FCurrAccessFile.isEmpty()) {
        SaveAccessFile(FCurrAccessFile);
    } else {
        const std::optional<QString> fileName =
            FContext.Prompts.ChooseSaveFile(AccessFileDialog(Txt::Label_MM_File_Save, true));
        if (!fileName)
            return false;
        SaveAccessFile(*fileName);
        // The file is bound only after the save succeeds, so a failed write keeps the old binding.
        BindFile(*fileName);
    }
    FAccessFileChange = false;
    return true;
}

void TCardFilePage::Btn_SaveAsAccessFileClick()
{
    const std::optional<QString> fileName = FContext.Prompts.ChooseSaveFile(AccessFileDialog(Txt::Label_MM_File_Save, true));
    if (!fileName)
        return;
    SaveAsAccessFile(*fileName);
}

void TCardFilePage::SaveAsAccessFile(const QString &FileName)
{
    SaveAccessFile(FileName);
    BindFile(FileName);
    FAccessFileChange = false;
}

// ---- appending ----

void TCardFilePage::AppendCards(const std::optional<TCardList> &Cards)
{
    // Appended cards are kept in their device or file and do not count as a
    // change, but edits made before stay unsaved.
    const auto appendEnd = qScopeGuard([this] { EndLoading(); });
    FLoadingAccess = true;
    // With no cards nothing is inserted and no message is shown, though the guard still ends
    // loading.
    if (!Cards)
        return;
    // A number already listed, or met earlier in Cards, is skipped; the list
    // ends at its limit.
    TCardList fresh;
    QSet<QString> taken;
    for (const TCardItem &card : *Cards) {
        // Once the list is full, every remaining card is dropped, not only the next one.
        if (Query_Access.RecordCount() + int(fresh.size()) >= MaxListCards)
            break;
        if (taken.contains(card.FCardNo) || Query_Access.UnderFindRecord(CardNoField, card.FCardNo, QString(), QString()))
            continue;
        taken.insert(card.FCardNo);
        fresh.push_back(card);
    }
    InsertRows(fresh);
    const int added = int(fresh.size());
    // The count replaces "%d" in the message text.
    FContext.Prompts.ShowInfo(QString(Txt::APP_ImportAccessSucc).replace(QLatin1String("%d"), QString::number(added)));
}

void TCardFilePage::InsertRows(const TCardList &Cards)
{
    const TControlsDisabled frozen(Query_Access);
    TField &cardNo = Query_Access.FieldByName(CardNoField);
    TField &userCode = Query_Access.FieldByName(UserCodeField);
    for (const TCardItem &card : Cards) {
        // With FLoadingAccess set, only the insert limit is checked for each card.
        Query_Access.Insert();
        cardNo.SetAsString(card.FCardNo);
        userCode.SetAsString(card.FUserCode);
        Query_Access.Post();
    }
}

void TCardFilePage::EndLoading()
{
    // AfterPost skipped its count updates during the load, so the count is refreshed once here.
    DropPendingInsert(Query_Access);
    FLoadingAccess = false;
    View().SetCardCount(Query_Access.RecordCount());
}

void TCardFilePage::Btn_ImportfromdeviceClick()
{
    // Both checks run before the grid is touched.
    FCards.CheckDeviceLinked();
    FCards.CheckAccessSupport();
    // A row still being typed is stored with its rules before the rules go off.
    Query_Access.CheckBrowseMode();
    QString mcardAdd;
    QString mcardDel;
    AppendCards(FCards.ReadDeviceCards(mcardAdd, mcardDel));
}

void TCardFilePage::Btn_ImportfromFileClick()
{
    const std::optional<QString> fileName = FContext.Prompts.ChooseOpenFile(AccessFileDialog(Txt::Label_MM_File_Open, false));
    if (!fileName)
        return;
    AppendFromFile(*fileName);
}

void TCardFilePage::AppendFromFile(const QString &FileName)
{
    CheckFileExists(FileName);
    Query_Access.CheckBrowseMode();
    QString mcardAdd;
    QString mcardDel;
    AppendCards(TDevice_VZR40::LoadCardList(FileName, mcardAdd, mcardDel));
}

// ---- CSV ----

void TCardFilePage::Btn_ExportCsvClick()
{
    const std::optional<QString> fileName = FContext.Prompts.ChooseSaveFile(CsvFileDialog(Txt::Label_ExportCsv, true));
    if (!fileName)
        return;
    ExportCsvTo(*fileName);
}

void TCardFilePage::ExportCsvTo(const QString &FileName)
{
    Query_Access.CheckBrowseMode();
    WriteCsvFile(FileName, CardCsvRows(RowCards()));
}

void TCardFilePage::Btn_ImportCsvClick()
{
    const std::optional<QString> fileName = FContext.Prompts.ChooseOpenFile(CsvFileDialog(Txt::Label_ImportCsv, false));
    if (!fileName)
        return;
    ImportCsvFrom(*fileName);
}

void TCardFilePage::ImportCsvFrom(const QString &FileName)
{
    Query_Access.CheckBrowseMode();
    QList<TCsvRow> rows;
    // Read errors get the nothing-imported note added here; CardsFromCsv's own messages already
    // carry it.
    try {
        rows = ReadCsvFile(FileName);
    } catch (const EFileError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message() + QLatin1Char(' ') + Txt::APP_NothingImported);
    }
    TCardList cards;
    try {
        // Its refusals say that nothing was imported.
        cards = CardsFromCsv(rows, RowCards(), FContext.Device.MCard_Add(), FContext.Device.MCard_Del());
    } catch (const EFileError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message());
    }
    {
        const auto importEnd = qScopeGuard([this] { EndLoading(); });
        FLoadingAccess = true;
        // Every card was checked by CardsFromCsv against the current rows, so only the loading
        // flag stands between them and the per-row rules.
        InsertRows(cards);
    }
    // Unlike the cards appended from a device or an access-card file, these
    // are kept nowhere else yet.
    if (!cards.empty())
        FAccessFileChange = true;
    FContext.Prompts.ShowInfo(QString(Txt::APP_ImportAccessSucc).replace(QLatin1String("%d"), QString::number(cards.size())));
}

int TCardFilePage::FindCardRow(const QString &Text) const
{
    // This is a substring match on the displayed card number: "345" finds the first row containing
    // it. Blank text finds nothing.
    const QString sought = Text.trimmed();
    if (sought.isEmpty())
        return -1;
    const TField &cardNo = Query_Access.FieldByName(CardNoField);
    for (int row = 0; row < Query_Access.RecordCount(); ++row)
        if (cardNo.TextOf(Query_Access.ViewValue(row, cardNo.Index())).contains(sought))
            return row;
    return -1;
}

// ---- download ----

void TCardFilePage::Btn_DownloadFileClick()
{
    Query_Access.CheckBrowseMode();
    if (!FContext.DeviceLinked())
        return;
    QString saved;
    {
        // The operation ends at the closing brace, before the success message is shown.
        const TDeviceOperation operation(FContext);
        const TCardList cards = CollectGridCards();
        // An empty grid sends nothing, but success is still reported, with no backup note.
        if (!cards.empty()) {
            // Packed before the clear: a card that cannot travel leaves the
            // door station's cards as they are.
            const TCardFrames frames = FCards.PackCardFrames(cards);
            const TProgressScope progress(FContext.Prompts);
            saved = FCards.BackupBeforeClear();
            // The maximum is one step per frame plus three. With 10 frames it is 13, and 2 steps
            // are taken before the frames go.
            FContext.Prompts.SetProgressMax(int(frames.size()) + 3);
            FContext.Prompts.StepProgress(2);
            FContext.Prompts.SetStatusText(Txt::APP_Downloading);
            FCards.ReplaceDeviceCards(frames, int(cards.size()), saved);
        }
    }
    FContext.Prompts.ShowInfo(TCardOperations::WithBackupNote(Txt::APP_DownloadSucc, saved));
}

// ---- grid buttons ----

void TCardFilePage::Btn_AccessFileAddClick()
{
    Query_Access.Insert();
    View().FocusCardNoCell();
}

void TCardFilePage::Btn_AccessFileDeleteClick()
{
    // A new row not yet posted is simply cancelled, without asking.
    if (Query_Access.State() == dsInsert) {
        Query_Access.Cancel();
        return;
    }
    if (Query_Access.RecordCount() > 0 && FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmDeleteCard))
        Query_Access.Delete();
}

void TCardFilePage::Btn_ClearFileCardClick()
{
    if (Query_Access.RecordCount() == 0 || !FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmClearCards))
        return;
    // The rows go anyway; a half-typed one must not block them by its rules.
    Query_Access.Cancel();
    const TControlsDisabled frozen(Query_Access);
    // Rows are deleted from the top until the set is empty, with the controls frozen so the grid
    // does not redraw each time.
    while (!Query_Access.IsEmpty()) {
        Query_Access.First();
        Query_Access.Delete();
    }
}

// ---- quick input and the reader ----

bool TCardFilePage::Edit_QuickCardNoKeyDown(const QString &Text)
{
    QString cardNo = Text.trimmed();
    // This is shortened the same way as in the grid: "123456789" becomes "23456789".
    if (cardNo.size() > 8)
        cardNo = cardNo.right(8);
    if (cardNo.isEmpty())
        return false;
    if (!FCards.CheckCardNo(cardNo))
        return false;
    if (Query_Access.UnderFindRecord(CardNoField, cardNo, QString(), QString())) {
        FContext.Prompts.ShowError(Txt::APP_AlreadyExistsCardNo);
        View().FocusQuickCardNo();
        return false;
    }
    Query_Access.Insert();
    // If the field assignments or the post throw, the pending row is dropped before the error goes
    // on, so the grid stays browsable.
    try {
        Query_Access.FieldByName(CardNoField).SetAsString(cardNo);
        Query_Access.FieldByName(UserCodeField).SetAsString(QuickUserCode);
        Query_Access.Post();
    } catch (...) {
        DropPendingInsert(Query_Access);
        throw;
    }
    // The input is cleared only after the card is stored.
    View().SetQuickCardNo(QString());
    View().FocusQuickCardNo();
    return true;
}

void TCardFilePage::Chk_ScanFromDeviceClick(bool Ticked)
{
    // Scanning starts only when the box is ticked, a device is linked and the reader accepts being
    // armed.
    if (Ticked && FContext.DeviceLinked() && FCards.ArmCardScan()) {
        FScanFromDevice = true;
        View().SetScanTimer(true);
        return;
    }
    FScanFromDevice = false;
    View().SetScanTimer(false);
    // A failed arming unticks the box again.
    if (Ticked)
        View().SetScanFromDevice(false);
}

bool TCardFilePage::FilePageInFront() const
{
    return FAccessPageActive && FAccessPagerIndex == FilePagerIndex;
}

void TCardFilePage::ScanTimerTimer()
{
    // While another operation waits between its commands, and while this
    // tick is inside its own, the bus is not ours.
    if (FInScanTick || FContext.OperationRunning() || !FContext.DeviceLinked() || !FilePageInFront())
        return;
    FInScanTick = true;
    // On every exit the timer is set back to match FScanFromDevice, so unticking during the tick
    // keeps it off.
    const auto tickEnd = qScopeGuard([this] {
        FInScanTick = false;
        View().SetScanTimer(FScanFromDevice);
    });
    // The timer is stopped while the reader is polled, so ticks cannot pile up during a slow
    // exchange.
    View().SetScanTimer(false);
    const QString cardNo = FCards.PollPresentedCard();
    if (cardNo.isEmpty())
        return;
    // The reader is re-armed before the card is added, so the next card can be presented even if
    // this one is refused.
    FCards.ArmCardScan();
    View().SetQuickCardNo(cardNo);
    // A scanned card goes through the same checks as a typed one, so a duplicate shows the error
    // and is not added.
    Edit_QuickCardNoKeyDown(cardNo);
}

void TCardFilePage::ArmScanIfShown()
{
    // The reader is armed only while the file pager is in front, scanning is on and a device is
    // linked.
    if (FilePageInFront() && FScanFromDevice && FContext.DeviceLinked())
        FCards.ArmCardScan();
}

void TCardFilePage::WorkPageChanged(bool AccessPageActive)
{
    FAccessPageActive = AccessPageActive;
    ArmScanIfShown();
}

void TCardFilePage::AccessPagerChange(int Index)
{
    FAccessPagerIndex = Index;
    ArmScanIfShown();
}

bool TCardFilePage::AccessPagerChanging(int Index)
{
    // Only a switch to the device pager asks about unsaved changes; Cancel, or a cancelled save,
    // vetoes the switch by returning false.
    if (Index != DevicePagerIndex)
        return true;
    try {
        QuerySaveAccessFile();
    } catch (const ESilentAbort &) {
        return false;
    }
    return true;
}
