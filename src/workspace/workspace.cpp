#include "workspace/workspace.h"

#include <exception>

#include <QDir>
#include <QFileInfo>

#include "common/errors.h"
#include "common/my_field.h"
#include "common/prompts.h"
#include "common/user_file.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "workspace/custom_label.h"

namespace {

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
    const QString suffix = QFileInfo(FileName).suffix();
    if (suffix.compare(QLatin1String("ddx"), Qt::CaseInsensitive) == 0)
        return TGivenFileKind::Device;
    if (suffix.compare(QLatin1String("acd"), Qt::CaseInsensitive) == 0)
        return TGivenFileKind::Cards;
    return TGivenFileKind::Unknown;
}

TDeviceWorkspace::TDeviceWorkspace(TDeviceLink &Link, TPrompts &Prompts)
    : FContext {Link, FDevice, Prompts},
      FCards(FContext),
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
    FCusLabelList = LoadCusLabelList(CusLabelFileName());
}

void TDeviceWorkspace::Start()
{
    FParamPage.Btn_ResetParamsClick();
    FContext.DataChanged = false;
    FCardFilePage.NewAccessList();
}

TDeviceWorkspace::~TDeviceWorkspace() = default;

void TDeviceWorkspace::SetDocumentTitle(const QString &Name)
{
    FDocumentTitle = Txt::ApplicationTitle + QStringLiteral(" - ") + Name;
    FDocumentView->SetDocumentTitle(FDocumentTitle);
}

void TDeviceWorkspace::NewDevice()
{
    FDevice.Init();
    FParamPage.ShowParams();
    FAdvParamPage.ShowAdvParams();
    FRoomTablePage.ShowNameList();
    FRoomTablePage.ShowCallTable();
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
        probe.LoadFromFile(FileName);
        // Loading appends to the lists; starting them empty keeps another
        // file's names and user codes out of this document.
        FDevice.SetNameList(TNameList());
        FDevice.SetCallTableList(TCallTableList());
        FDevice.LoadFromFile(FileName);
    } catch (const EFileError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message());
    } catch (const EConvertError &e) {
        FContext.Prompts.ShowErrorAbort(e.Message());
    }
    ShowDeviceInfo();
    FParamPage.ShowParams();
    FAdvParamPage.ShowAdvParams();
    FRoomTablePage.ShowNameList();
    FRoomTablePage.ShowCallTable();
    SetDocumentTitle(QDir::toNativeSeparators(FileName));
    FContext.DataChanged = false;
}

TGivenFileKind TDeviceWorkspace::OpenGivenFile(const QString &FileName)
{
    const TGivenFileKind kind = GivenFileKind(FileName);
    switch (kind) {
    case TGivenFileKind::Device:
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
    FCardFilePage.QuerySaveAccessFile();
    if (FContext.DataChanged && FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmFileSave))
        Save();
}

void TDeviceWorkspace::Save()
{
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
    FContext.DataChanged = false;
}

void TDeviceWorkspace::SaveAs()
{
    const std::optional<QString> file = FContext.Prompts.ChooseSaveFile(SaveDialog());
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
    SetDocumentTitle(QDir::toNativeSeparators(FileName));
    FContext.DataChanged = false;
}

void TDeviceWorkspace::CollectAll()
{
    FParamPage.CollectParams();
    FAdvParamPage.CollectAdvParams();
    FRoomTablePage.CollectNameList();
    FRoomTablePage.CollectCallTable();
}

void TDeviceWorkspace::CheckNewDevice()
{
    const QString oldSerial = FDevice.Serial();
    ReadDeviceIdentity();
    if (FDevice.Serial() != oldSerial && FContext.Prompts.ConfirmYesNo(Txt::APP_ReadNewDevice)) {
        Btn_UploadClick();
        return;
    }
    const TDeviceOperation operation(FContext);
    ReadAccessSummary();
}

void TDeviceWorkspace::ReadDeviceIdentity()
{
    const TDeviceOperation operation(FContext);
    TDeviceCmd_31_S cmd;
    const auto reply = ExecuteForReply<TDeviceCmd_31_R>(FContext.Link, cmd);
    if (!reply)
        FContext.Prompts.ShowErrorAbort(Txt::APP_UploadFail);
    StoreIdentity(*reply);
    ShowDeviceInfo();
}

void TDeviceWorkspace::StoreIdentity(const TDeviceCmd_31_R &Reply)
{
    FDevice.SetHDVersion(Reply.HDVersion());
    FDevice.SetSoftVersion(Reply.SoftVersion());
    FDevice.SetSerial(Reply.Serial());
    FDevice.SetWorkVoltage(Reply.WorkVoltage());
    FDevice.SetStandbyVoltage(Reply.StandbyVoltage());
    FDevice.SetModel(Reply.Modal());
}

QString DeviceVoltageText(double Voltage)
{
    if (!(Voltage > 0))
        return Txt::APP_Unknown;
    return QString::asprintf("%5.2f", Voltage);
}

TDeviceInfoTexts TDeviceWorkspace::DeviceInfoTexts() const
{
    TDeviceInfoTexts t;
    t.Model = CustomLabel(FCusLabelList, FDevice.Model());
    t.HDVersion = CustomLabel(FCusLabelList, FDevice.HDVersion());
    t.SoftVersion = CustomLabel(FCusLabelList, FDevice.SoftVersion());
    t.Serial = FDevice.Serial();
    t.WorkVoltage = DeviceVoltageText(FDevice.WorkVoltage());
    t.StandbyVoltage = DeviceVoltageText(FDevice.StandbyVoltage());
    if (FDevice.HaveAccess()) {
        t.AccessControl = Txt::APP_Support;
        t.AccessCardNumber = QString::number(FDevice.CardCount());
    } else {
        t.AccessControl = Txt::APP_NotSupport;
        t.AccessCardNumber = QStringLiteral("0");
    }
    return t;
}

TDeviceInfoTexts TDeviceWorkspace::UnknownDeviceInfoTexts()
{
    const QString u = Txt::APP_Unknown;
    return {u, u, u, u, u, u, u, u};
}

void TDeviceWorkspace::ShowDeviceInfo()
{
    FInfoView->ShowDeviceInfo(DeviceInfoTexts());
}

void TDeviceWorkspace::ClearDevInfo()
{
    FInfoView->ShowDeviceInfo(UnknownDeviceInfoTexts());
}

void TDeviceWorkspace::ApplyLanguage()
{
    if (!FDevice.Model().isEmpty())
        ShowDeviceInfo();
    else
        ClearDevInfo();
}

bool TDeviceWorkspace::WorkPageChanging(TWorkPage From)
{
    if (From != TWorkPage::Trace || !FTracePage.StopTraceEnabled())
        return true;
    RunAction([this] { FTracePage.Btn_StopTraceClick(); });
    return !FTracePage.StopTraceEnabled();
}

bool TDeviceWorkspace::UploadVisibleOn(TWorkPage Page)
{
    return Page != TWorkPage::Debug && Page != TWorkPage::Trace && Page != TWorkPage::Access;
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
        Prompts.ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
