/*
 * Carries out the card exchanges with the door station over the context's link: reading the
 * summary and the user cards frame by frame, packing and sending card writes, clearing the store,
 * arming and polling the reader, and checking card numbers. Failures go through Prompts in one of
 * three ways: ShowErrorAbort ends the calling operation, ShowError lets it go on, and the Try
 * variants hand the message back instead. Before a clear, BackupBeforeClear saves the door
 * station's cards in the backup folder, and the free functions name, order and prune those files
 * for each serial tag. ReplaceDeviceCards takes frames that are already packed, so a card that
 * cannot be packed fails before the store is emptied.
 */
#include "workspace/card_ops.h"

#include <algorithm>
#include <tuple>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"

namespace {

// Time-outs handed to SetTimeOutLen for each kind of exchange. A clear and each card frame get the
// longest, and a reader poll the shortest.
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

std::unique_ptr<TDeviceCmd_C0_R> TCardOperations::TryReadCardSummary()
{
    // The first exchange of every card operation: the window repaints
    // during it as during the rest.
    const TDeviceOperation operation(FContext);
    TDeviceCmd_C0_S cmd;
    cmd.SetTimeOutLen(SummaryTimeOut);
    // Null when the exchange fails; ReadCardSummary turns that into an abort.
    return ExecuteForReply<TDeviceCmd_C0_R>(FContext.Link, cmd);
}

std::unique_ptr<TDeviceCmd_C0_R> TCardOperations::ReadCardSummary()
{
    auto reply = TryReadCardSummary();
    // ShowErrorAbort ends the operation here, so callers such as CheckAccessSupport dereference
    // the result without a check.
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
    std::optional<TCardList> cards;
    QString error;
    // An empty optional without an error means the door station has no access control, and it
    // passes through to the caller.
    if (!TryReadDeviceCards(cards, MCard_Add, MCard_Del, error))
        FContext.Prompts.ShowErrorAbort(error);
    return cards;
}

bool TCardOperations::TryReadDeviceCards(std::optional<TCardList> &Cards, QString &MCard_Add, QString &MCard_Del,
                                         QString &Error)
{
    // Cleared first, so a failure or a door station without access control leaves the caller with
    // no list.
    Cards.reset();
    const auto summary = TryReadCardSummary();
    if (!summary) {
        Error = Txt::APP_CommunicationFailure;
        return false;
    }
    // Held from here to the end, over every 0xC1 read; the summary exchange had a scope of its
    // own.
    const TDeviceOperation operation(FContext);
    // Success with no list, and MCard_Add and MCard_Del left as the caller passed them.
    if (!summary->HavAccess())
        return true;
    MCard_Add = summary->MCard_Add();
    MCard_Del = summary->MCard_Del();

    const TProgressScope progress(FContext.Prompts);
    // The maximum is the card count from the summary, StepProgress(0) starts the bar at zero, and
    // each card read then takes one step of -1.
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
        // A failed frame discards every card read so far; Cards stays empty and only Error is set.
        if (!reply) {
            Error = Txt::APP_UploadFail;
            return false;
        }
        for (int i = 0; i < reply->CardCount(); ++i) {
            cards.push_back({reply->CardNoAt(i), reply->RoomNoAt(i), QString()});
            FContext.Prompts.StepProgress(-1);
        }
    }
    Cards = std::move(cards);
    return true;
}

TCardFrames TCardOperations::PackCardFrames(const TCardList &Cards)
{
    TCardFrames frames;
    std::unique_ptr<TDeviceCmd_C4_S> current;
    for (const TCardItem &card : Cards) {
        if (!current)
            current = std::make_unique<TDeviceCmd_C4_S>();
        current->AddCard(card.FCardNo, card.FUserCode);
        // Moving the full frame into the list leaves current null, so the next card opens a new
        // frame.
        if (current->CardCount() == CardsPerWrite)
            frames.push_back(std::move(current));
    }
    // The last frame, which is only partly filled.
    if (current)
        frames.push_back(std::move(current));
    // Settings and packing are done after every frame exists, so a card that cannot be packed
    // stops the download before the first send.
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
        // The acknowledgement counts only when the exchange succeeded and its reply is a
        // TDeviceCmd_Ret; otherwise ack is null.
        const auto *ack = result.ExecuteSucc ? dynamic_cast<const TDeviceCmd_Ret *>(result.ReturnCmd.get()) : nullptr;
        // Without an acknowledgement the code is -1, giving the plain text. An abort here stops
        // the later frames, and the frames already acknowledged stay written.
        if (!ack || ack->SuccCode() != '1')
            FContext.Prompts.ShowErrorAbort(WithBackupNote(DownloadFailText(ack ? int(ack->SuccCode()) : -1), BackupFile));
        // Counted only after the door station acknowledged the frame with "1".
        if (Unbroken)
            Unbroken->Add(frame->CardCount());
        FContext.Prompts.StepProgress(-1);
    }
}

void TCardOperations::ReplaceDeviceCards(const TCardFrames &Frames, int CardCount, const QString &BackupFile)
{
    // Made before the clear, so it spans everything from the emptied store to the last frame.
    TUnbrokenWrite unbroken(FContext, QStringLiteral("cards"), CardCount);
    ClearDeviceCards(BackupFile);
    FContext.Prompts.StepProgress(3);
    DownloadCardFrames(Frames, &unbroken, BackupFile);
}

void TCardOperations::DownloadCards(const TCardList &Cards, const QString &MCard_Add,
                                    const QString &MCard_Del)
{
    (void)MCard_Add;
    (void)MCard_Del;
    // The master card arguments are ignored, and no backup file is named in a failure.
    DownloadCardFrames(PackCardFrames(Cards));
}

QString CardBackupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/vzr40-config/backups");
}

namespace {

// "<serial>_<stamp>[-n].acd"
const QRegularExpression &BackupNamePattern()
{
    // Group 1 is the serial tag, group 2 the stamp and group 3 the optional number. For
    // "A_B_12345678-123456-3.acd" they are "A_B", "12345678-123456" and 3. The match ignores case,
    // so ".ACD" also counts.
    static const QRegularExpression pattern(QStringLiteral("^(.+)_(\\d{8}-\\d{6})(?:-(\\d{1,6}))?\\.acd$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Whether an access-card file holds these cards; one that cannot be read
// does not.
bool FileHoldsCards(const QString &FileName, const TCardList &Cards, const QString &MCard_Add,
                    const QString &MCard_Del)
{
    try {
        QString add;
        QString del;
        // A match needs the list and both master cards to compare equal.
        return TDevice_VZR40::LoadCardList(FileName, add, del) == Cards && add == MCard_Add && del == MCard_Del;
    } catch (const EFileError &) {
        return false;
    }
}

} // namespace

QString CardBackupSerialTag(const QString &Serial)
{
    QString tag = Serial;
    // For example, "SN 01/A" becomes "SN_01_A".
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return tag.isEmpty() ? QStringLiteral("unknown") : tag;
}

QStringList CardBackupsOf(const QStringList &FileNames, const QString &SerialTag)
{
    struct TBackup {
        QString Name;
        QString Stamp;
        int Number;
    };
    std::vector<TBackup> backups;
    for (const QString &name : FileNames) {
        const QRegularExpressionMatch match = BackupNamePattern().match(name);
        // Files with another tag or another name shape are left out.
        if (!match.hasMatch() || match.captured(1) != SerialTag)
            continue;
        // The first of a second has no number: it is the 1st.
        backups.push_back({name, match.captured(2), match.hasCaptured(3) ? match.captured(3).toInt() : 1});
    }
    // Stamps have a fixed width of digits, so text order is time order. Within one second the
    // order is unnumbered (1), then "-2" and "-3"; the name breaks any tie.
    std::sort(backups.begin(), backups.end(), [](const TBackup &A, const TBackup &B) {
        return std::tie(A.Stamp, A.Number, A.Name) < std::tie(B.Stamp, B.Number, B.Name);
    });
    QStringList names;
    for (const TBackup &b : backups)
        names << b.Name;
    return names;
}

QStringList CardBackupsToRemove(const QStringList &FileNames, const QString &SerialTag)
{
    const QStringList own = CardBackupsOf(FileNames, SerialTag);
    // With 23 backups of the tag, the 3 oldest are returned; with 20 or fewer, none.
    return own.mid(0, std::max<qsizetype>(0, own.size() - MaxCardBackups));
}

QString NewCardBackupName(const QStringList &FileNames, const QString &SerialTag, const QDateTime &When)
{
    const QString base = SerialTag + QLatin1Char('_') + When.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base + QStringLiteral(".acd");
    // If base.acd exists the name becomes base-2.acd, and if that exists too, base-3.acd. Names
    // are compared without regard to case.
    for (int n = 2; FileNames.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QStringLiteral("-%1.acd").arg(n);
    return name;
}

QString TCardOperations::BackupSerialTag()
{
    QString serial = FContext.Device.Serial();
    if (serial.isEmpty()) {
        TDeviceCmd_31_S cmd;
        // A failed 0x31 exchange leaves serial empty, so the tag becomes "unknown".
        if (const auto reply = ExecuteForReply<TDeviceCmd_31_R>(FContext.Link, cmd))
            serial = reply->Serial();
    }
    return CardBackupSerialTag(serial);
}

QString TCardOperations::BackupBeforeClear()
{
    // Off: no read and no file, and the clear goes ahead.
    if (!FBackupBeforeClear)
        return QString();
    QString mcardAdd;
    QString mcardDel;
    std::optional<TCardList> cards;
    QString readError;
    if (!TryReadDeviceCards(cards, mcardAdd, mcardDel, readError)) {
        // A store that reads back wrong is what a clear usually cures.
        if (!FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmClearWithoutBackup))
            SilentAbort();
        return QString();
    }
    // No list means no access control; no list and an empty list both give no backup.
    if (!cards || cards->empty())
        return QString();
    const QString folder = CardBackupFolder();
    const QString tag = BackupSerialTag();
    QString file;
    try {
        if (!QDir().mkpath(folder))
            throw EFileError(Txt::APP_BackupFolderError.arg(QDir::toNativeSeparators(folder)));
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.acd")}, QDir::Files);
        // Routine downloads of one list would otherwise push the copy of
        // the cards first found out of the kept ones.
        const QStringList own = CardBackupsOf(names, tag);
        // The cards equal the newest backup of this door station, so that file is reused and no
        // pruning is done.
        if (!own.isEmpty() && FileHoldsCards(folder + QLatin1Char('/') + own.last(), *cards, mcardAdd, mcardDel))
            return folder + QLatin1Char('/') + own.last();
        file = folder + QLatin1Char('/') + NewCardBackupName(names, tag, QDateTime::currentDateTime());
        // SaveCardList and the folder check report failure by EFileError, which ends the operation
        // before the clear.
        TDevice_VZR40::SaveCardList(*cards, mcardAdd, mcardDel, file);
    } catch (const EFileError &e) {
        // The reason is a sentence of its own, on its own line.
        FContext.Prompts.ShowErrorAbort(Txt::APP_BackupBeforeClearFail + QLatin1Char('\n') + e.Message());
    }
    // Only this door station's own: another's oldest may be all it has left.
    for (const QString &old : CardBackupsToRemove(QDir(folder).entryList({QStringLiteral("*.acd")}, QDir::Files), tag)) {
        const QString path = folder + QLatin1Char('/') + old;
        // The file just saved is never removed. A file that cannot be removed is left in place,
        // because the result of QFile::remove is ignored.
        if (path != file)
            QFile::remove(path);
    }
    return file;
}

QString TCardOperations::WithBackupNote(const QString &Msg, const QString &BackupFile)
{
    if (BackupFile.isEmpty())
        return Msg;
    return Msg + QLatin1Char('\n') + Txt::APP_BackupSavedIn.arg(QDir::toNativeSeparators(BackupFile));
}

// Aborts unless the acknowledgement is "1"; the message names the backup so the user can find the
// cards that were held before.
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
    // ShowError rather than ShowErrorAbort, so the caller decides what follows from a false
    // result.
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
    // A failed poll gives empty text, which reads the same as no card presented.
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
    // The code is masked to one byte and shown as two upper-case hex digits: '2' (50) gives "
    // Code:32", and 10 gives " Code:0A".
    return Txt::APP_DownloadFail + QStringLiteral(" Code:")
        + QStringLiteral("%1").arg(SuccCode & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString TCardOperations::CardNoFormatError(const QString &CardNo)
{
    // Checks run in order and the first one broken wins: "1234567" gets the length error, and
    // "1234567A" gets the digits error.
    if (CardNo.size() != 8)
        return Txt::APP_CardNoLengthError;
    for (const QChar c : CardNo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Txt::APP_CardNoMustBeNumber;
    }
    // Compared as text, so only numbers below CardCodec::NoCardNo pass.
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
    // Empty text is refused with ShowError, so the table edit can continue.
    if (CardNo.isEmpty()) {
        FContext.Prompts.ShowError(Txt::APP_InputCardNo);
        return false;
    }
    // The master-card rule aborts here, before the format check. ValidateInputCardNo runs the two
    // checks in the opposite order.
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
    // Empty text passes without a message.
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
    // Only the format is checked; a master card is not compared with the other master card.
    if (CardNo.isEmpty())
        return;
    const QString error = CardNoFormatError(CardNo);
    if (!error.isEmpty())
        FContext.Prompts.ShowErrorAbort(error);
}
