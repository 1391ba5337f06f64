#pragma once

#include <QString>

#include "device/param_values.h"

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

// The windows behind the workspace, one small view per page. The device
// operations run without them: they keep everything in the record and the
// tables, hand a view the values to show and take back what the user
// edited. A window page implements the view of its core page and attaches
// itself (SetView) when it is built; every call of a view it implements must
// be there, so it cannot silently skip a question its page asks. A page
// shown in no window talks to TNoWindow.

// The document's title: "VZR40-Config - UnNamed" or with the file name.
class TDocumentView {
public:
    virtual ~TDocumentView() = default;
    virtual void SetDocumentTitle(const QString &Title) = 0;
};

// Information page: the eight value labels (all "Unknown" when cleared)
// and the two tag edits. Collecting first commits any value still being
// typed.
class TInfoView {
public:
    virtual ~TInfoView() = default;
    virtual void ShowDeviceInfo(const TDeviceInfoTexts &Texts) = 0;
    virtual void ShowTags(const TTagValues &Values) = 0;
    virtual TTagValues CollectTags() = 0;
};

// Parameter page.
class TParamView {
public:
    virtual ~TParamView() = default;
    virtual void ShowParams(const TParamValues &Values) = 0;
    virtual TParamValues CollectParams() = 0;
};

// Advance page; the values shown only (address, language, counters) come
// back as they were shown.
class TAdvParamView {
public:
    virtual ~TAdvParamView() = default;
    virtual void ShowAdvParams(const TAdvParamValues &Values) = 0;
    virtual TAdvParamValues CollectAdvParams() = 0;
};

// Room Table page: the grid stores a cell still being edited into
// Query_RoomTable before the table is read.
class TRoomTableView {
public:
    virtual ~TRoomTableView() = default;
    virtual void CommitRoomTableEdit() = 0;
};

// Debug page.
class TDebugView {
public:
    virtual ~TDebugView() = default;
    virtual void SetVoltageColumnsShown(bool Shown) = 0;
    // A row of Query_Debug was answered.
    virtual void RefreshDebugGrid() = 0;
};

// Trace page: Start, Stop and TraceTimer follow the tracing state.
class TTraceView {
public:
    virtual ~TTraceView() = default;
    virtual void SetTraceRunning(bool Running) = 0;
    // TraceTimer alone: a failed stop leaves it off and Stop enabled.
    virtual void SetTraceTimer(bool On) = 0;
};

// Access Control page, File Operation sub-page.
class TCardFileView {
public:
    virtual ~TCardFileView() = default;
    virtual void SetCardCount(int Count) = 0;
    virtual void SetCurrentAccessFileLabel(const QString &Text) = 0;
    virtual void FocusCardNoCell() = 0;
    virtual void SetQuickCardNo(const QString &Text) = 0;
    virtual void FocusQuickCardNo() = 0;
    virtual void SetScanFromDevice(bool Ticked) = 0;
    virtual void SetScanTimer(bool On) = 0;
};

// Access Control page, Device Operation sub-page: the three dialogs, on
// their logic.
class TDeviceCardView {
public:
    virtual ~TDeviceCardView() = default;
    // The card view dialog: true when it closed with OK.
    virtual bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic) = 0;
    // The card input dialog: true when it closed with OK (a card was added).
    virtual bool RunCardInputDialog(TCardInputLogic &Logic) = 0;
    // The master card dialog, holding the two cards the door station reported.
    virtual void RunMasterCardDialog(TMasterCardLogic &Logic) = 0;
};

// From the clear of a list on the door station to its last write, a stop
// leaves the door station with part of the list: Written of Total items of
// kind What ("cards", "room table entries").
class TUnbrokenWriteListener {
public:
    virtual ~TUnbrokenWriteListener() = default;
    virtual void UnbrokenWriteBegun(const QString &What, int Total) = 0;
    virtual void UnbrokenWriteProgress(int Written) = 0;
    virtual void UnbrokenWriteEnded() = 0;
};

// The windows of pages that have none (vzr40ctl, a test of one page): what
// is shown is kept and collected back as it was, so every value comes from
// the record; nothing else is shown, no dialog is confirmed and no card is
// added.
class TNoWindow final : public TDocumentView,
                        public TInfoView,
                        public TParamView,
                        public TAdvParamView,
                        public TRoomTableView,
                        public TDebugView,
                        public TTraceView,
                        public TCardFileView,
                        public TDeviceCardView,
                        public TUnbrokenWriteListener {
public:
    void SetDocumentTitle(const QString &) override {}
    void ShowDeviceInfo(const TDeviceInfoTexts &) override {}
    void ShowTags(const TTagValues &Values) override { FTags = Values; }
    TTagValues CollectTags() override { return FTags; }
    void ShowParams(const TParamValues &Values) override { FParams = Values; }
    TParamValues CollectParams() override { return FParams; }
    void ShowAdvParams(const TAdvParamValues &Values) override { FAdvParams = Values; }
    TAdvParamValues CollectAdvParams() override { return FAdvParams; }
    void CommitRoomTableEdit() override {}
    void SetVoltageColumnsShown(bool) override {}
    void RefreshDebugGrid() override {}
    void SetTraceRunning(bool) override {}
    void SetTraceTimer(bool) override {}
    void SetCardCount(int) override {}
    void SetCurrentAccessFileLabel(const QString &) override {}
    void FocusCardNoCell() override {}
    void SetQuickCardNo(const QString &) override {}
    void FocusQuickCardNo() override {}
    void SetScanFromDevice(bool) override {}
    void SetScanTimer(bool) override {}
    bool ShowCardView(TCardViewMode, TCardViewLogic &) override { return false; }
    bool RunCardInputDialog(TCardInputLogic &) override { return false; }
    void RunMasterCardDialog(TMasterCardLogic &) override {}
    void UnbrokenWriteBegun(const QString &, int) override {}
    void UnbrokenWriteProgress(int) override {}
    void UnbrokenWriteEnded() override {}

private:
    TTagValues FTags;
    TParamValues FParams;
    TAdvParamValues FAdvParams;
};
