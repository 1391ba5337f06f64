#pragma once

#include <QString>

#include "device/device_data.h"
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
// they keep everything in the record and the tables and tell the view when
// to show it or to collect what the user edited. Every method does nothing
// by default, which is what the command-line tool needs.
class TWorkspaceView {
public:
    virtual ~TWorkspaceView() = default;

    // Workspace and Information page. The eight value labels of the
    // Information page get these texts (all "Unknown" when cleared).
    virtual void ShowDeviceInfo(const TDeviceInfoTexts &Texts) { (void)Texts; }
    // Application title and main window caption.
    virtual void SetDocumentTitle(const QString &Title) { (void)Title; }

    // Parameter page, tags and Advance page: record to controls and back.
    // ShowParams and CollectParams include the two tag edits; collecting
    // first commits any value still being typed.
    virtual void ShowParams() {}
    virtual void CollectParams() {}
    virtual void ShowAdvParams() {}
    virtual void CollectAdvParams() {}
    // The two tag edits from the record.
    virtual void ShowTags() {}
    // Commits the text being typed in the two tag edits into the record.
    virtual void CollectTags() {}
    // "Restore To Default": the controls only, never the record.
    virtual void ShowParamDefaults(const TParamValues &Defaults) { (void)Defaults; }
    virtual void ShowAdvParamDefaults(const TAdvParamDefaults &Defaults) { (void)Defaults; }

    // Room Table page: the grid stores a cell still being edited into
    // Query_RoomTable before the table is read.
    virtual void CommitRoomTableEdit() {}

    // Debug page.
    virtual void SetVoltageColumnsShown(bool Shown) { (void)Shown; }
    virtual void RefreshDebugGrid() {}

    // Trace page: Start, Stop and TraceTimer follow the tracing state.
    virtual void SetTraceRunning(bool Running) { (void)Running; }
    // TraceTimer alone: a failed stop leaves it off and Stop enabled.
    virtual void SetTraceTimer(bool On) { (void)On; }

    // Access Control page, File Operation sub-page.
    virtual void SetCardCount(int Count) { (void)Count; }
    virtual void SetCurrentAccessFileLabel(const QString &Text) { (void)Text; }
    virtual void FocusCardNoCell() {}
    virtual void SetQuickCardNo(const QString &Text) { (void)Text; }
    virtual void FocusQuickCardNo() {}
    virtual void SetScanFromDevice(bool Ticked) { (void)Ticked; }
    virtual void SetScanTimer(bool On) { (void)On; }

    // From the clear of a list on the door station to its last write, a
    // stop leaves the door station with part of the list: Written of Total
    // items of kind What ("cards", "room table entries").
    virtual void UnbrokenWriteBegun(const QString &What, int Total) { (void)What; (void)Total; }
    virtual void UnbrokenWriteProgress(int Written) { (void)Written; }
    virtual void UnbrokenWriteEnded() {}

    // Device Operation sub-page: the three dialogs, on their logic.
    // The card view dialog: true when it closed with OK. Without windows a
    // "Download" is taken as confirmed.
    virtual bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic)
    {
        (void)Logic;
        return Mode == TCardViewMode::Download;
    }
    // The card input dialog: true when it closed with OK (a card was added).
    virtual bool RunCardInputDialog(TCardInputLogic &Logic) { (void)Logic; return false; }
    // The master card dialog, holding the two cards the door station reported.
    virtual void RunMasterCardDialog(TMasterCardLogic &Logic) { (void)Logic; }
};
