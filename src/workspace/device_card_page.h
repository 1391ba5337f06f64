#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "common/prompts.h"
#include "device/device_data.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

class TCardOperations;

// The card fields of the two dialogs that scan the reader: the input
// dialog's Edit_CardNo, the master card dialog's Edit_CardAdd and
// Edit_CardDel.
enum class TMCardField { None, CardNo, CardAdd, CardDel };

// The window of a card dialog that scans the reader, as its logic sees it.
class TCardDialogView {
public:
    virtual ~TCardDialogView() = default;
    // The dialog's ScanTimer.
    virtual void SetScanTimer(bool On) = 0;
    // A card presented at the reader goes into Field, which gets the focus.
    virtual void ShowScannedCard(TMCardField Field, const QString &CardNo) = 0;
    virtual void FocusField(TMCardField Field) = 0;
};

// What the card input dialog and the master card dialog share: the reader
// scan. The dialog's ScanTimer (200 ms) is off when the dialog is created,
// switched on at activation, and off while the dialog's own commands run.
class TCardScanDialogLogic {
public:
    TCardScanDialogLogic(TWorkspaceContext &Context, TCardOperations &Cards);
    virtual ~TCardScanDialogLogic() = default;

    // The dialog's window, once it is shown; without one (no windows) the
    // logic still checks and writes cards.
    void AttachDialog(TCardDialogView *Dialog) { FDialog = Dialog; }
    bool ScanTimerOn() const { return FScanTimerOn; }

    // 0xC9, sent only while the device is linked.
    bool ArmCardScan();
    // On every activation: when the timer is off, arm the scan and switch
    // the timer on (also after a failed arm).
    void FormActivate();

protected:
    // One tick: poll the reader and, when a card was presented, arm again
    // and hand the number on. The timer is off meanwhile.
    void ScanTick(const std::function<void(const QString &CardNo)> &Place);
    void ScanTimer(bool On);
    // OK's work, with the timer off; when it fails, scanning resumes. False
    // when it ended by an abort, which keeps the dialog open; any other
    // error goes on to the caller.
    bool RunWithScanOff(const std::function<void()> &Work);

    TWorkspaceContext &FContext;
    TCardOperations &FCards;
    TCardDialogView *FDialog = nullptr;

private:
    bool FScanTimerOn = false;
    bool FInTick = false;
};

// TAccessCardInputForm without the window.
class TCardInputLogic : public TCardScanDialogLogic {
public:
    TCardInputLogic(TWorkspaceContext &Context, TCardOperations &Cards);

    // CB_UserCode; it keeps its choice from one showing to the next.
    QString UserCode = QStringLiteral("00");

    // Card number rules of the input dialog on the trimmed text; aborts.
    void ValidateCardNo(const QString &CardNo);
    // One 0xC7 holding this card.
    void AddDeviceCard(const QString &CardNo, const QString &UserCode);
    // Leaving Edit_CardNo: the text to show there (the last eight
    // characters of a longer trimmed text).
    QString Edit_CardNoExit(const QString &Text) const;
    void ScanTimerTimer();
    // True: the card was added and the dialog closes with OK; false: it
    // stays open and scanning resumes.
    bool Btn_OKClick(const QString &CardNoText, const QString &UserCodeText);
};

// TMCardSettingForm without the window.
class TMasterCardLogic : public TCardScanDialogLogic {
public:
    TMasterCardLogic(TWorkspaceContext &Context, TCardOperations &Cards, const QString &MCard_Add,
                     const QString &MCard_Del);

    // What Edit_CardAdd and Edit_CardDel show first: the door station's cards.
    const QString &MCard_Add() const { return FMCard_Add; }
    const QString &MCard_Del() const { return FMCard_Del; }

    // Card number rules of the master card dialog on one trimmed field; aborts.
    void ValidateCardNo(const QString &CardNo);
    // 0xC5 and 0xC6.
    void SetMasterCardAdd(const QString &CardNo);
    void SetMasterCardDel(const QString &CardNo);
    // Focused: the card field that has the focus, if any.
    void ScanTimerTimer(TMCardField Focused);
    // True: both cards were set and the dialog closes with OK.
    bool Btn_OKClick(const QString &CardAddText, const QString &CardDelText);

private:
    QString FMCard_Add;
    QString FMCard_Del;
};

// The Device Operation sub-page: cards on the door station itself. Each
// button has a counterpart without its file dialog or question for the
// command-line tool.
class TDeviceCardPage {
public:
    // The window that shows this page; until one is attached, none.
    void SetView(TDeviceCardView &View) { FView = &View; }

    TDeviceCardPage(TWorkspaceContext &Context, TCardOperations &Cards);

    void Btn_BackupAccessClick();
    void Btn_RestoreAccessClick();
    void Btn_AddAccessClick();
    void Btn_DeleteAccessClick();
    void Btn_ViewCardClick();
    void Btn_ClearCardClick();
    void Btn_SettingManangerCardClick();

    // The card view dialog in a mode; when a "Download" does not close with
    // OK the calling operation ends without a message.
    void ShowCardView(TCardViewMode Mode, const TCardList &Cards, const QString &MCard_Add,
                      const QString &MCard_Del);

    // Backup to File into FileName.
    void BackupAccess(const QString &FileName);
    // Restore From File from FileName, which must exist.
    void RestoreAccess(const QString &FileName);
    // Add Card for one card, without the dialog.
    void AddCard(const QString &CardNo, const QString &UserCode);
    // Delete Card for the cards with these numbers, without the dialog or
    // its question.
    void DeleteCards(const QStringList &CardNos);
    // View Card: the cards and the two master cards; nothing when the door
    // station has no access control.
    std::optional<TCardList> ViewCards(QString &MCard_Add, QString &MCard_Del);
    // Clear Card without the question.
    void ClearCards();
    // Setup Master Card without the dialog.
    void SetMasterCards(const QString &MCard_Add, const QString &MCard_Del);

private:
    void Backup(const std::function<std::optional<QString>()> &ChooseFile);
    void Restore(const std::function<std::optional<QString>()> &ChooseFile);
    // The backup, the clear and its message, once the checks are done.
    void Clear();
    std::optional<TCardList> ReadCardsChecked(QString &MCard_Add, QString &MCard_Del);
    // The card summary's master cards; aborts without access control.
    void ReadMasterCards(QString &MCard_Add, QString &MCard_Del);

    TWorkspaceContext &FContext;
    TDeviceCardView *FView = nullptr;
    TDeviceCardView &View() { return FView ? *FView : FContext.NoWindow; }
    TCardOperations &FCards;
};

// Filter and default extension of every access-card file dialog.
TFileDialogOptions AccessFileDialog(const QString &Title, bool Save);
