#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "device/device_data.h"
#include "workspace/workspace_context.h"

class TDeviceCmd_C0_R;

// The card operations the Access Control pages and the Upload share, on the
// door station's store of up to 1000 user cards and its two master cards.
class TCardOperations {
public:
    explicit TCardOperations(TWorkspaceContext &Context);

    // "The device not connected" and abort when no device is linked.
    void CheckDeviceLinked();
    // 0xC0; "Communication Failure,Please try again!" and abort on failure.
    std::unique_ptr<TDeviceCmd_C0_R> ReadCardSummary();
    // "This device not support access" and abort when it has no access control.
    void CheckAccessSupport();
    // Every user card, frame by frame, with the progress display; nothing
    // when the door station has no access control.
    std::optional<TCardList> ReadDeviceCards(QString &MCard_Add, QString &MCard_Del);
    // 0xC4 frames of up to 15 cards; the master cards are not sent.
    void DownloadCards(const TCardList &Cards, const QString &MCard_Add = QString(),
                       const QString &MCard_Del = QString());
    void ClearDeviceCards();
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

private:
    TWorkspaceContext &FContext;
};
