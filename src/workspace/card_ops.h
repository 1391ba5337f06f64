#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "common/prompts.h"
#include "device/device_data.h"
#include "protocol/commands_card.h"
#include "workspace/workspace_context.h"


// Card writes of 0xC4, packed before anything is sent.
using TCardFrames = std::vector<std::unique_ptr<TDeviceCmd_C4_S>>;

// The card operations the Access Control pages and the Upload share, on the
// door station's store of up to 1000 user cards and its two master cards.
class TCardOperations {
public:
    // Cards in one 0xC4 write; 0xC1 reads (frames 0 to 66) that cover the
    // door station's store.
    static constexpr int CardsPerWrite = 15;
    static constexpr int ReadFrames = 67;

    explicit TCardOperations(TWorkspaceContext &Context);
    ~TCardOperations();

    // "The device not connected" and abort when no device is linked.
    void CheckDeviceLinked();
    // 0xC0; "Communication Failure,Please try again!" and abort on failure.
    std::unique_ptr<TDeviceCmd_C0_R> ReadCardSummary();
    // The same without a message: null when the door station did not answer.
    std::unique_ptr<TDeviceCmd_C0_R> TryReadCardSummary();
    // "This device not support access" and abort when it has no access control.
    void CheckAccessSupport();
    // Every user card, frame by frame, with the progress display; nothing
    // when the door station has no access control.
    std::optional<TCardList> ReadDeviceCards(QString &MCard_Add, QString &MCard_Del);
    // ReadDeviceCards without a message: false, and the message it would
    // show in Error, when an exchange fails.
    bool TryReadDeviceCards(std::optional<TCardList> &Cards, QString &MCard_Add, QString &MCard_Del,
                            QString &Error);
    // 0xC4 frames of up to 15 cards; the master cards are not sent.
    void DownloadCards(const TCardList &Cards, const QString &MCard_Add = QString(),
                       const QString &MCard_Del = QString());
    // The frames DownloadCards sends. A card number or user code that cannot
    // travel raises EConvertError naming it, before anything is sent.
    TCardFrames PackCardFrames(const TCardList &Cards);
    // Sends packed frames in order, a progress step before and after each;
    // Unbroken, when given, hears of every frame's cards. A failure message
    // names BackupFile, where the cards held before were saved, if given.
    void DownloadCardFrames(const TCardFrames &Frames, TUnbrokenWrite *Unbroken = nullptr,
                            const QString &BackupFile = QString());
    void ClearDeviceCards(const QString &BackupFile = QString());
    // Clears the door station's cards, then writes Frames holding CardCount
    // cards; the view hears how far the list got in between. A failure on
    // the way names BackupFile, as above.
    void ReplaceDeviceCards(const TCardFrames &Frames, int CardCount, const QString &BackupFile = QString());

    // Before a clear: the door station's cards are read and saved as an
    // access-card file in CardBackupFolder, named with its serial number
    // (read from the door station when the record has none) and the time;
    // the newest MaxCardBackups of each door station are kept. Cards equal to
    // the door station's newest backup make no new file: that one is
    // returned. Returns the file, or nothing when the door station holds no
    // cards, has no access control, or backups are off. When the cards
    // cannot be read the user is asked whether to clear without a backup;
    // No, or a file that cannot be saved, ends the operation before the clear.
    QString BackupBeforeClear();
    void SetBackupBeforeClear(bool On) { FBackupBeforeClear = On; }
    // Msg, and on a line of its own where the cards were saved, if they were.
    static QString WithBackupNote(const QString &Msg, const QString &BackupFile);
    // 0xC9; "Communication error!" (and false) on failure, the caller goes on.
    bool ArmCardScan();
    // 0xC8; the card presented since the reader was armed, or empty.
    QString PollPresentedCard();
    // The card table's check: messages through ShowError, false when refused;
    // the master-card rule aborts.
    bool CheckCardNo(const QString &CardNo);
    // The card input dialog's check of the trimmed text (empty passes).
    void ValidateInputCardNo(const QString &CardNo);
    // The master card dialog's check of one field (empty passes).
    void ValidateMasterCardNo(const QString &CardNo);

    // A card write (0xC3 to 0xC7) with its time-out. Ends with "Download
    // failed,Please try again!" unless the acknowledgement says "1"; an
    // acknowledgement with another code adds " Code:" and its byte in hex.
    void ExecuteCardWrite(TBaseDeviceCmd &Cmd, int TimeOutLen);

    // Text of the download failure for an acknowledgement code; -1: none came.
    static QString DownloadFailText(int SuccCode);
    // The card number rules; the message of the first one broken, or empty.
    static QString CardNoFormatError(const QString &CardNo);

private:
    bool IsMasterCard(const QString &CardNo) const;
    // The door station's serial number as a backup's name starts: the
    // record's, else one 0x31 exchange's, else "unknown".
    QString BackupSerialTag();

    TWorkspaceContext &FContext;
    bool FBackupBeforeClear = true;
};

// $XDG_DATA_HOME/vzr40-config/backups (~/.local/share/... by default).
QString CardBackupFolder();
inline constexpr int MaxCardBackups = 20;

// Card backups are named "<serial>_<yyyyMMdd-HHmmss>.acd", and "-2", "-3"...
// before the extension for later ones of the same second. SerialTag is the
// serial number with every character but letters, digits, "_" and "-" made
// "_"; "unknown" when there is none.
QString CardBackupSerialTag(const QString &Serial);
// The backups of one door station among the names of a folder's files,
// oldest first; other files are not its backups.
QStringList CardBackupsOf(const QStringList &FileNames, const QString &SerialTag);
// Those beyond the newest MaxCardBackups of the door station.
QStringList CardBackupsToRemove(const QStringList &FileNames, const QString &SerialTag);
// A name for a backup taken at When that none of FileNames has.
QString NewCardBackupName(const QStringList &FileNames, const QString &SerialTag, const QDateTime &When);
