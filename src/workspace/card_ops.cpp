#include "workspace/card_ops.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"

namespace {

constexpr int SummaryTimeOut = 2000;
constexpr int CardFrameTimeOut = 10000;
constexpr int ClearTimeOut = 10000;
constexpr int ScanArmTimeOut = 10000;
constexpr int ScanPollTimeOut = 500;

} // namespace

TCardOperations::TCardOperations(TWorkspaceContext &Context) : FContext(Context) {}

TCardOperations::~TCardOperations() = default;

void TCardOperations::CheckDeviceLinked()
{
    if (!FContext.DeviceLinked())
        FContext.Prompts.ShowErrorAbort(Txt::APP_DeviceOnlineError);
}

std::unique_ptr<TDeviceCmd_C0_R> TCardOperations::ReadCardSummary()
{
    TDeviceCmd_C0_S cmd;
    cmd.SetTimeOutLen(SummaryTimeOut);
    auto reply = ExecuteForReply<TDeviceCmd_C0_R>(FContext.Link, cmd);
    if (!reply)
        FContext.Prompts.ShowErrorAbort(Txt::APP_CommunicationFailure);
    return reply;
}

void TCardOperations::CheckAccessSupport()
{
    if (!ReadCardSummary()->HavAccess())
        FContext.Prompts.ShowErrorAbort(Txt::APP_NotSupportAccess);
}

std::optional<TCardList> TCardOperations::ReadDeviceCards(QString &MCard_Add, QString &MCard_Del)
{
    const std::unique_ptr<TDeviceCmd_C0_R> summary = ReadCardSummary();
    const TDeviceOperation operation(FContext);
    if (!summary->HavAccess())
        return std::nullopt;
    MCard_Add = summary->MCard_Add();
    MCard_Del = summary->MCard_Del();

    const TProgressScope progress(FContext.Prompts);
    FContext.Prompts.SetProgressMax(summary->CardCount());
    FContext.Prompts.StepProgress(0);
    FContext.Prompts.SetStatusText(Txt::APP_Uploading_);

    TCardList cards;
    // The last frame read may bring more cards than were missing, and
    // frame 66 may pass before the count is reached: both are kept as read.
    for (int frameNo = 0; int(cards.size()) < summary->CardCount() && frameNo < ReadFrames; ++frameNo) {
        TDeviceCmd_C1_S cmd;
        cmd.SetFrameNo(frameNo);
        cmd.SetTimeOutLen(CardFrameTimeOut);
        const auto reply = ExecuteForReply<TDeviceCmd_C1_R>(FContext.Link, cmd);
        if (!reply)
            FContext.Prompts.ShowErrorAbort(Txt::APP_UploadFail);
        for (int i = 0; i < reply->CardCount(); ++i) {
            cards.push_back({reply->CardNoAt(i), reply->RoomNoAt(i), QString()});
            FContext.Prompts.StepProgress(-1);
        }
    }
    return cards;
}

TCardFrames TCardOperations::PackCardFrames(const TCardList &Cards)
{
    TCardFrames frames;
    std::unique_ptr<TDeviceCmd_C4_S> current;
    for (const TCardItem &card : Cards) {
        if (!current)
            current = std::make_unique<TDeviceCmd_C4_S>();
        current->AddCard(card.FCardNo, card.FUserCode);
        if (current->CardCount() == CardsPerWrite)
            frames.push_back(std::move(current));
    }
    if (current)
        frames.push_back(std::move(current));
    for (const auto &frame : frames) {
        frame->SetWantReturnData(true);
        frame->SetTimeOutLen(CardFrameTimeOut);
        frame->DoPacking();
    }
    return frames;
}

void TCardOperations::DownloadCardFrames(const TCardFrames &Frames, TUnbrokenWrite *Unbroken,
                                         const QString &BackupFile)
{
    FContext.Prompts.StepProgress(-1);
    for (const auto &frame : Frames) {
        TCmdExecuteResult result;
        FContext.Link.Execute(*frame, result);
        const auto *ack = result.ExecuteSucc ? dynamic_cast<const TDeviceCmd_Ret *>(result.ReturnCmd.get()) : nullptr;
        if (!ack || ack->SuccCode() != '1')
            FContext.Prompts.ShowErrorAbort(WithBackupNote(DownloadFailText(ack ? int(ack->SuccCode()) : -1), BackupFile));
        if (Unbroken)
            Unbroken->Add(frame->CardCount());
        FContext.Prompts.StepProgress(-1);
    }
}

void TCardOperations::ReplaceDeviceCards(const TCardFrames &Frames, int CardCount, const QString &BackupFile)
{
    TUnbrokenWrite unbroken(FContext.View, QStringLiteral("cards"), CardCount);
    ClearDeviceCards(BackupFile);
    FContext.Prompts.StepProgress(3);
    DownloadCardFrames(Frames, &unbroken, BackupFile);
}

void TCardOperations::DownloadCards(const TCardList &Cards, const QString &MCard_Add,
                                    const QString &MCard_Del)
{
    (void)MCard_Add;
    (void)MCard_Del;
    DownloadCardFrames(PackCardFrames(Cards));
}

QString CardBackupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/vzr40-config/backups");
}

QString TCardOperations::BackupBeforeClear()
{
    if (!FBackupBeforeClear)
        return QString();
    QString mcardAdd;
    QString mcardDel;
    const std::optional<TCardList> cards = ReadDeviceCards(mcardAdd, mcardDel);
    if (!cards || cards->empty())
        return QString();
    const QString folder = CardBackupFolder();
    QString serial = FContext.Device.Serial();
    serial.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    if (serial.isEmpty())
        serial = QStringLiteral("unknown");
    const QString file = QStringLiteral("%1/%2_%3.acd")
                             .arg(folder, serial, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    try {
        if (!QDir().mkpath(folder))
            throw EFileError(QStringLiteral("Cannot make the folder \"%1\"").arg(QDir::toNativeSeparators(folder)));
        TDevice_VZR40::SaveCardList(*cards, mcardAdd, mcardDel, file);
    } catch (const EFileError &e) {
        FContext.Prompts.ShowErrorAbort(
            QStringLiteral("The door station's cards could not be saved before the clear: %1. Nothing was cleared.").arg(e.Message()));
    }
    // The newest first: a backup of this second replaces one of the same
    // name, and the oldest beyond the limit go.
    QFileInfoList backups = QDir(folder).entryInfoList({QStringLiteral("*.acd")}, QDir::Files, QDir::Time);
    for (qsizetype i = MaxCardBackups; i < backups.size(); ++i)
        QFile::remove(backups.at(i).absoluteFilePath());
    return file;
}

QString TCardOperations::WithBackupNote(const QString &Msg, const QString &BackupFile)
{
    if (BackupFile.isEmpty())
        return Msg;
    return Msg + QStringLiteral("\nThe cards the door station held before are saved in \"%1\".")
                     .arg(QDir::toNativeSeparators(BackupFile));
}

void TCardOperations::ClearDeviceCards(const QString &BackupFile)
{
    TDeviceCmd_C2_S cmd;
    cmd.SetTimeOutLen(ClearTimeOut);
    const auto ack = ExecuteForReply<TDeviceCmd_Ret>(FContext.Link, cmd);
    // A clear that went unanswered may still have been carried out.
    if (!ack || ack->SuccCode() != '1')
        FContext.Prompts.ShowErrorAbort(WithBackupNote(Txt::APP_ClearAccessDataFail, BackupFile));
}

bool TCardOperations::ArmCardScan()
{
    TDeviceCmd_C9_S cmd;
    cmd.SetTimeOutLen(ScanArmTimeOut);
    const auto ack = ExecuteForReply<TDeviceCmd_Ret>(FContext.Link, cmd);
    if (!ack || ack->SuccCode() != '1') {
        FContext.Prompts.ShowError(Txt::APP_CommError);
        return false;
    }
    return true;
}

QString TCardOperations::PollPresentedCard()
{
    TDeviceCmd_C8_S cmd;
    cmd.SetTimeOutLen(ScanPollTimeOut);
    const auto reply = ExecuteForReply<TDeviceCmd_C8_R>(FContext.Link, cmd);
    return reply ? reply->CardNo() : QString();
}

void TCardOperations::ExecuteCardWrite(TBaseDeviceCmd &Cmd, int TimeOutLen)
{
    Cmd.SetTimeOutLen(TimeOutLen);
    const auto ack = ExecuteForReply<TDeviceCmd_Ret>(FContext.Link, Cmd);
    if (!ack || ack->SuccCode() != '1')
        FContext.Prompts.ShowErrorAbort(DownloadFailText(ack ? int(ack->SuccCode()) : -1));
}

QString TCardOperations::DownloadFailText(int SuccCode)
{
    if (SuccCode < 0)
        return Txt::APP_DownloadFail;
    return Txt::APP_DownloadFail + QStringLiteral(" Code:")
        + QStringLiteral("%1").arg(SuccCode & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString TCardOperations::CardNoFormatError(const QString &CardNo)
{
    if (CardNo.size() != 8)
        return Txt::APP_CardNoLengthError;
    for (const QChar c : CardNo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Txt::APP_CardNoMustBeNumber;
    }
    if (CardNo >= CardCodec::NoCardNo)
        return Txt::APP_CardNoRangeError;
    return QString();
}

bool TCardOperations::IsMasterCard(const QString &CardNo) const
{
    // Empty until the first read of a door station: then nothing matches.
    return CardNo == FContext.Device.MCard_Add() || CardNo == FContext.Device.MCard_Del();
}

bool TCardOperations::CheckCardNo(const QString &CardNo)
{
    if (CardNo.isEmpty()) {
        FContext.Prompts.ShowError(Txt::APP_InputCardNo);
        return false;
    }
    if (IsMasterCard(CardNo))
        FContext.Prompts.ShowErrorAbort(Txt::APP_UserManageCardSameError);
    const QString error = CardNoFormatError(CardNo);
    if (!error.isEmpty()) {
        FContext.Prompts.ShowError(error);
        return false;
    }
    return true;
}

void TCardOperations::ValidateInputCardNo(const QString &CardNo)
{
    if (CardNo.isEmpty())
        return;
    const QString error = CardNoFormatError(CardNo);
    if (!error.isEmpty())
        FContext.Prompts.ShowErrorAbort(error);
    if (IsMasterCard(CardNo))
        FContext.Prompts.ShowErrorAbort(Txt::APP_UserManageCardSameError);
}

void TCardOperations::ValidateMasterCardNo(const QString &CardNo)
{
    if (CardNo.isEmpty())
        return;
    const QString error = CardNoFormatError(CardNo);
    if (!error.isEmpty())
        FContext.Prompts.ShowErrorAbort(error);
}
