#pragma once

#include <QString>

#include "workspace/params_page.h"

enum class TCardViewMode { View, Delete, Download };

// What the Information page shows for the device, already formatted.
struct TDeviceInfoTexts {
    QString Model;
    QString HDVersion;
    QString SoftVersion;
    QString Serial;
    QString WorkVoltage;
    QString StandbyVoltage;
    QString AccessControl;
    QString AccessCardNumber;
    bool operator==(const TDeviceInfoTexts &) const = default;
};

class TCardViewLogic;
class TCardInputLogic;
class TMasterCardLogic;

// The windows behind the workspace. The device operations run without them:
// they keep everything in the record and the tables, hand the view the
// values to show and take back what the user edited. The core tells a view
// something only by calling one of these; every one must be implemented, so
// a view cannot silently skip a question the core asks it.
class TWorkspaceView {
public:
    virtual ~TWorkspaceView() = default;

    // Workspace and Information page. The eight value labels of the
    // Information page get these texts (all "Unknown" when cleared).
    virtual void ShowDeviceInfo(const TDeviceInfoTexts &Texts) = 0;
    // Application title and main window caption.
    virtual void SetDocumentTitle(const QString &Title) = 0;

    // Parameter page and the two tag edits of the Information page.
    // Collecting first commits any value still being typed.
    virtual void ShowParams(const TParamValues &Values) = 0;
    virtual TParamValues CollectParams() = 0;
    virtual void ShowTags(const TTagValues &Values) = 0;
    virtual TTagValues CollectTags() = 0;
    // Advance page; the values shown only (address, language, counters) come
    // back as they were shown.
    virtual void ShowAdvParams(const TAdvParamValues &Values) = 0;
    virtual TAdvParamValues CollectAdvParams() = 0;

    // Room Table page: the grid stores a cell still being edited into
    // Query_RoomTable before the table is read.
    virtual void CommitRoomTableEdit() = 0;

    // Debug page.
    virtual void SetVoltageColumnsShown(bool Shown) = 0;
    // A row of Query_Debug was answered.
    virtual void RefreshDebugGrid() = 0;

    // Trace page: Start, Stop and TraceTimer follow the tracing state.
    virtual void SetTraceRunning(bool Running) = 0;
    // TraceTimer alone: a failed stop leaves it off and Stop enabled.
    virtual void SetTraceTimer(bool On) = 0;

    // Access Control page, File Operation sub-page.
    virtual void SetCardCount(int Count) = 0;
    virtual void SetCurrentAccessFileLabel(const QString &Text) = 0;
    virtual void FocusCardNoCell() = 0;
    virtual void SetQuickCardNo(const QString &Text) = 0;
    virtual void FocusQuickCardNo() = 0;
    virtual void SetScanFromDevice(bool Ticked) = 0;
    virtual void SetScanTimer(bool On) = 0;

    // From the clear of a list on the door station to its last write, a
    // stop leaves the door station with part of the list: Written of Total
    // items of kind What ("cards", "room table entries").
    virtual void UnbrokenWriteBegun(const QString &What, int Total) = 0;
    virtual void UnbrokenWriteProgress(int Written) = 0;
    virtual void UnbrokenWriteEnded() = 0;

    // Device Operation sub-page: the three dialogs, on their logic.
    // The card view dialog: true when it closed with OK.
    virtual bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic) = 0;
    // The card input dialog: true when it closed with OK (a card was added).
    virtual bool RunCardInputDialog(TCardInputLogic &Logic) = 0;
    // The master card dialog, holding the two cards the door station reported.
    virtual void RunMasterCardDialog(TMasterCardLogic &Logic) = 0;
};
