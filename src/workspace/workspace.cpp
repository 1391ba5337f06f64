/*
 * Implements the document side of TDeviceWorkspace and its Upload sequence. The device record and
 * FContext.DataChanged are the shared state: opening loads the record and shows it on every page,
 * and saving first collects every page's edits into it. Both end by setting the title and clearing
 * DataChanged. Failures go through ShowErrorAbort, so no step after a failed one runs.
 * RunWorkspaceAction turns exceptions from any action into shown messages.
 */
#include "workspace/workspace.h"

#include <exception>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "common/errors.h"
#include "common/my_field.h"
#include "common/prompts.h"
#include "common/user_file.h"
#include "l10n/language_str.h"
#include "device/param_fields.h"
#include "protocol/commands_param.h"

namespace {

constexpr int UploadProgressMax = 41;

TFileDialogOptions OpenDialog()
{
    return {
        Txt::Label_MM_File_Open,
        QStringLiteral("%1 (*.ddx)|*.ddx|%2 (*.*)|*.*").arg(Txt::Label_FilterDeviceFile, Txt::Label_FilterAllFiles),
        QStringLiteral("*.ddx"),
        true,
        false,
    };
}

// An existing file is replaced without a question.
TFileDialogOptions SaveDialog()
{
    return {
        Txt::Label_MM_File_Save,
        QStringLiteral("%1 (*.ddx)|*.ddx").arg(Txt::Label_FilterDeviceFile),
        QStringLiteral("*.ddx"),
        false,
        false,
    };
}

} // namespace

TGivenFileKind GivenFileKind(const QString &FileName)
{
    // The suffix is the text after the last dot: "a.DDX" is a device file, while "a.ddx.bak" and a
    // name without a dot are Unknown.
    const QString suffix = QFileInfo(FileName).suffix();
    if (suffix.compare(QLatin1String("ddx"), Qt::CaseInsensitive) == 0)
        return TGivenFileKind::Device;
    if (suffix.compare(QLatin1String("acd"), Qt::CaseInsensitive) == 0)
        return TGivenFileKind::Cards;
    return TGivenFileKind::Unknown;
}

// Members initialise in declaration order, not in this list's order: FDevice precedes FContext,
// which every page receives, so that declaration order must stay.
TDeviceWorkspace::TDeviceWorkspace(TDeviceLink &Link, TPrompts &Prompts)
    : FContext {Link, FDevice, Prompts},
      FCards(FContext),
      FInfoPage(FContext, FCards),
      FParamPage(FContext),
      FAdvParamPage(FContext),
      FRoomTablePage(FContext),
      FCardFilePage(FContext, FCards),
      FDeviceCardPage(FContext, FCards),
      FDebugPage(FContext),
      FTracePage(FContext)
{
    FDevice.SetModel(QString());
    FRoomTablePage.BuildRoomTable();
}

void TDeviceWorkspace::Start()
{
    FParamPage.Btn_ResetParamsClick();
    // Cleared after the reset so a fresh workspace does not ask to be saved.
    FContext.DataChanged = false;
    FCardFilePage.NewAccessList();
}

TDeviceWorkspace::~TDeviceWorkspace() = default;

void TDeviceWorkspace::SetDocumentTitle(const QString &Name)
{
    FDocumentTitle = Txt::ApplicationTitle + QStringLiteral(" - ") + Name;
    // FDocumentView points at the context's NoWindow until a view is attached, so this call never
    // goes through a null pointer.
    FDocumentView->SetDocumentTitle(FDocumentTitle);
}

void TDeviceWorkspace::ShowAll()
{
    FParamPage.ShowParams();
    FInfoPage.ShowTags();
    FAdvParamPage.ShowAdvParams();
    FRoomTablePage.ShowNameList();
    FRoomTablePage.ShowCallTable();
}

// The Information page keeps showing the door station that is linked.
void TDeviceWorkspace::NewDevice()
{
    FDevice.Init();
    ShowAll();
    SetDocumentTitle(Txt::APP_UnNamed);
    FContext.DataChanged = false;
}

void TDeviceWorkspace::LoadFromFile()
{
    const std::optional<QString> file = FContext.Prompts.ChooseOpenFile(OpenDialog());
    if (!file)
        return;
    OpenDeviceFile(*file);
}

void TDeviceWorkspace::OpenDeviceFile(const QString &FileName)
{
    // The record ignores a name that does not exist; a typed name must not
    // then pass for an opened document. A folder or a pipe the record refuses.
    if (UserFile(FileName).Kind == TUserFileKind::Missing)
        FContext.Prompts.ShowErrorAbort(Txt::APP_FileNotExist.arg(QDir::toNativeSeparators(FileName)));
    try {
        // A file the record would take only in part changes nothing: it is
        // read once on its own first. Otherwise a half-read file would also
        // become the document's file, which the next Save overwrites.
        TDevice_VZR40 probe;
        // A throwaway record takes the file first; only if that load succeeds is the real record
        // touched.
        probe.LoadFromFile(FileName);
        // Loading appends to the lists; starting them empty keeps another
        // file's names and user codes out of this document.
        FDevice.SetNameList(TNameList());
        FDevice.SetCallTableList(TCallTableList());
        FDevice.LoadFromFile(FileName);
    } catch (const EFileError &e) {
        // ShowErrorAbort ends the call here, so the pages, title and DataChanged below change only
        // after a complete load.
        FContext.Prompts.ShowErrorAbort(e.Message());
    } catch (const EConvertError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message());
    }
    FInfoPage.ShowDeviceInfo();
    ShowAll();
    SetDocumentTitle(QDir::toNativeSeparators(FileName));
    FContext.DataChanged = false;
}

TGivenFileKind TDeviceWorkspace::OpenGivenFile(const QString &FileName)
{
    const TGivenFileKind kind = GivenFileKind(FileName);
    switch (kind) {
    case TGivenFileKind::Device:
        // Asks about the card list and then the document, and either question can abort before
        // anything is opened.
        QuerySaveChanges();
        OpenDeviceFile(FileName);
        break;
    case TGivenFileKind::Cards:
        FCardFilePage.QuerySaveAccessFile();
        FCardFilePage.OpenAccessFile(FileName);
        break;
    case TGivenFileKind::Unknown: {
        // What is wrong with the path itself comes first: a missing file is
        // not a file of the wrong kind.
        const TUserFile file = UserFile(FileName);
        // Checked in this order: a missing path, then one that is not a regular file, then a
        // regular file with an unknown extension. Each case aborts, so the return is reached only
        // for a device or card file.
        if (file.Kind == TUserFileKind::Missing)
            FContext.Prompts.ShowErrorAbort(Txt::APP_FileNotExist.arg(QDir::toNativeSeparators(FileName)));
        if (file.Kind != TUserFileKind::Regular)
            FContext.Prompts.ShowErrorAbort(NotAFileMessage(FileName, file, QStringLiteral("a device file or an access card file")));
        FContext.Prompts.ShowErrorAbort(Txt::APP_UnknownFileKind.arg(QDir::toNativeSeparators(FileName)));
    }
    }
    return kind;
}

void TDeviceWorkspace::QuerySaveChanges()
{
    // The card list is asked about first; its Cancel aborts before the document question appears.
    FCardFilePage.QuerySaveAccessFile();
    if (FContext.DataChanged && FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmFileSave))
        Save();
}

void TDeviceWorkspace::Save()
{
    // A document never saved has no file name, so the dialog picks one.
    if (FDevice.DeviceFile().isEmpty()) {
        SaveAs();
        return;
    }
    CollectAll();
    try {
        FDevice.SaveToFile(FDevice.DeviceFile());
    } catch (const EFileError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message());
    }
    // Reached only when the write succeeded, since ShowErrorAbort ends the call.
    FContext.DataChanged = false;
}

void TDeviceWorkspace::SaveAs()
{
    const std::optional<QString> file = FContext.Prompts.ChooseSaveFile(SaveDialog());
    // Aborting rather than returning also stops callers such as QuerySaveChanges, so a cancelled
    // save cancels the open that asked for it.
    if (!file)
        SilentAbort();
    SaveDeviceFile(*file);
}

void TDeviceWorkspace::SaveDeviceFile(const QString &FileName)
{
    CollectAll();
    try {
        FDevice.SaveToFile(FileName);
    } catch (const EFileError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message());
    }
    // The title moves to the new name only after a successful write.
    SetDocumentTitle(QDir::toNativeSeparators(FileName));
    FContext.DataChanged = false;
}

void TDeviceWorkspace::CollectAll()
{
    // Every page's edited values go into the record before it is written.
    FParamPage.CollectParams();
    FInfoPage.CollectTags();
    FAdvParamPage.CollectAdvParams();
    FRoomTablePage.CollectNameList();
    FRoomTablePage.CollectCallTable();
}

void TDeviceWorkspace::CheckNewDevice()
{
    const QString oldSerial = FDevice.Serial();
    FInfoPage.ReadDeviceIdentity();
    // Asks only when the serial changed; a yes runs the full Upload, which reads the summary too,
    // and then returns.
    if (FDevice.Serial() != oldSerial && FContext.Prompts.ConfirmYesNo(Txt::APP_ReadNewDevice)) {
        Btn_UploadClick();
        return;
    }
    // Otherwise only the card summary is read, inside its own device operation.
    const TDeviceOperation operation(FContext);
    FInfoPage.ReadAccessSummary();
}

void TDeviceWorkspace::ApplyLanguage()
{
    FInfoPage.ApplyLanguage();
}

void TDeviceWorkspace::Btn_UploadClick()
{
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    // The progress bar and its status text go on every exit.
    const auto display = qScopeGuard([this] {
        FContext.Prompts.HideProgress();
        FContext.Prompts.SetStatusText(QString());
    });
    ReadAllFromDevice();
}

void TDeviceWorkspace::ReadAllFromDevice()
{
    FContext.Prompts.SetProgressMax(UploadProgressMax);
    FContext.Prompts.StepProgress(0);
    ReadDeviceProperty();
    FAdvParamPage.ReadAdvParams();
    FInfoPage.ReadAccessSummary();
    // Here rather than in the step: CheckNewDevice reads the summary alone
    // and must not leave a progress bar showing.
    FContext.Prompts.StepProgress(-1);
    FInfoPage.ReadProjectName();
    FInfoPage.ReadDeviceName();
    FRoomTablePage.ReadNameList();
    FContext.Prompts.StepProgress(-1);
    FRoomTablePage.ReadCallTable();
    // Hidden before the success message; the scope guard in Btn_UploadClick hides it again and
    // clears the status text.
    FContext.Prompts.HideProgress();
    FContext.Prompts.ShowInfo(Txt::APP_UploadSucc);
}

void TDeviceWorkspace::ReadDeviceProperty()
{
    FContext.Prompts.SetStatusText(Txt::APP_UploadingDevProperty);
    TDeviceCmd_31_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_31_R>(FContext, cmd);
    StoreParamReply(FDevice, *reply);
    FInfoPage.StoreIdentity(*reply);
    FInfoPage.ShowDeviceInfo();
    FParamPage.ShowParams();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

bool TDeviceWorkspace::WorkPageChanging(TWorkPage From)
{
    // Only leaving the Trace page while its stop is enabled needs anything done.
    if (From != TWorkPage::Trace || !FTracePage.StopTraceEnabled())
        return true;
    // RunAction shows any error, so a failed stop leaves Stop Trace enabled and the page stays in
    // front.
    RunAction([this] { FTracePage.Btn_StopTraceClick(); });
    return !FTracePage.StopTraceEnabled();
}

bool TDeviceWorkspace::RunAction(const std::function<void()> &Action)
{
    return RunWorkspaceAction(FContext.Prompts, Action);
}

bool RunWorkspaceAction(TPrompts &Prompts, const std::function<void()> &Action)
{
    try {
        Action();
        return true;
    } catch (const ESilentAbort &) {
    } catch (const EDatasetError &e) {
        Prompts.ShowError(e.Message());
    } catch (const EConvertError &e) {
        Prompts.ShowError(e.Message());
    } catch (const EFileError &e) {
        Prompts.ShowError(e.Message());
    } catch (const std::exception &e) {
        // what() is read as local 8-bit text; exceptions outside std::exception and the types
        // above are not caught here.
        Prompts.ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
