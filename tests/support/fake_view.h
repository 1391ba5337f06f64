#pragma once

#include <functional>

#include <QStringList>

#include "workspace/device_card_page.h"
#include "workspace/workspace.h"
#include "workspace/workspace_view.h"

// Windows without windows: the controls of the pages as plain values, and a
// record of what the core told the windows. A control whose value changes
// calls OnMarkChanged, like the marked controls of the workspace. The
// dialogs answer through the functions a test sets; without one, a card
// view confirms a download and otherwise closes, and the card input dialog
// is left at once. It stands for the window of every page a test attaches
// it to.
class TFakeView : public TDocumentView,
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
    std::function<void()> OnMarkChanged;

    // The window of every page of Workspace.
    void Attach(TDeviceWorkspace &Workspace)
    {
        Workspace.SetDocumentView(*this);
        Workspace.InfoPage().SetView(*this);
        Workspace.ParamPage().SetView(*this);
        Workspace.AdvParamPage().SetView(*this);
        Workspace.RoomTablePage().SetView(*this);
        Workspace.DebugPage().SetView(*this);
        Workspace.TracePage().SetView(*this);
        Workspace.CardFilePage().SetView(*this);
        Workspace.DeviceCardPage().SetView(*this);
        Workspace.Context().UnbrokenWrites = this;
    }
    // Attached, and the workspace started, as the window builds it.
    void Start(TDeviceWorkspace &Workspace)
    {
        Attach(Workspace);
        Workspace.Start();
    }

    TParamValues Params;
    TTagValues Tags;
    TAdvParamValues Adv;
    TDeviceInfoTexts Info;
    int InfoShown = 0;
    QString Title;
    QStringList Calls;

    int CardCount = -1;
    QString AccessFileLabel;
    QString QuickCardNo;
    int FocusCardNoCellCount = 0;
    int FocusQuickCardNoCount = 0;
    bool ScanFromDevice = false;
    bool ScanTimer = false;
    bool VoltageColumnsShown = false;
    int DebugGridRefreshes = 0;
    bool TraceTimer = false;
    bool TraceRunning = false;
    // UnbrokenWriteBegun and the counts after it, "-" when it ended.
    QStringList Unbroken;

    std::function<bool(TCardViewLogic &)> OnShowCardView;
    std::function<bool(TCardInputLogic &)> OnCardInputDialog;
    std::function<void(TMasterCardLogic &)> OnMasterCardDialog;

    void ShowDeviceInfo(const TDeviceInfoTexts &Texts) override
    {
        Info = Texts;
        ++InfoShown;
    }
    void SetDocumentTitle(const QString &Text) override { Title = Text; }

    void ShowParams(const TParamValues &Values) override
    {
        Calls << QStringLiteral("ShowParams");
        SetParams(Values);
    }
    TParamValues CollectParams() override
    {
        Calls << QStringLiteral("CollectParams");
        return Params;
    }
    void ShowTags(const TTagValues &Values) override
    {
        Calls << QStringLiteral("ShowTags");
        SetTags(Values);
    }
    TTagValues CollectTags() override
    {
        Calls << QStringLiteral("CollectTags");
        return Tags;
    }
    void ShowAdvParams(const TAdvParamValues &Values) override
    {
        Calls << QStringLiteral("ShowAdvParams");
        SetAdv(Values);
    }
    TAdvParamValues CollectAdvParams() override
    {
        Calls << QStringLiteral("CollectAdvParams");
        return Adv;
    }
    void CommitRoomTableEdit() override {}

    void SetVoltageColumnsShown(bool Shown) override { VoltageColumnsShown = Shown; }
    void RefreshDebugGrid() override { ++DebugGridRefreshes; }
    void SetTraceRunning(bool Running) override
    {
        TraceRunning = Running;
        TraceTimer = Running;
    }
    void SetTraceTimer(bool On) override { TraceTimer = On; }

    void SetCardCount(int Count) override { CardCount = Count; }
    void SetCurrentAccessFileLabel(const QString &Text) override { AccessFileLabel = Text; }
    void FocusCardNoCell() override { ++FocusCardNoCellCount; }
    void SetQuickCardNo(const QString &Text) override { QuickCardNo = Text; }
    void FocusQuickCardNo() override { ++FocusQuickCardNoCount; }
    void SetScanFromDevice(bool Ticked) override { ScanFromDevice = Ticked; }
    void SetScanTimer(bool On) override { ScanTimer = On; }

    void UnbrokenWriteBegun(const QString &What, int Total) override
    {
        Unbroken << QStringLiteral("%1 %2").arg(What).arg(Total);
    }
    void UnbrokenWriteProgress(int Written) override { Unbroken << QString::number(Written); }
    void UnbrokenWriteEnded() override { Unbroken << QStringLiteral("-"); }

    bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic) override
    {
        return OnShowCardView ? OnShowCardView(Logic) : Mode == TCardViewMode::Download;
    }
    bool RunCardInputDialog(TCardInputLogic &Logic) override
    {
        return OnCardInputDialog && OnCardInputDialog(Logic);
    }
    void RunMasterCardDialog(TMasterCardLogic &Logic) override
    {
        if (OnMasterCardDialog)
            OnMasterCardDialog(Logic);
    }

    // What the user does: change a control.
    void SetParams(const TParamValues &Value) { Set(Params, Value); }
    void SetTags(const TTagValues &Value) { Set(Tags, Value); }
    void SetAdv(const TAdvParamValues &Value) { Set(Adv, Value); }

private:
    template <class T>
    void Set(T &Control, const T &Value)
    {
        if (Control == Value)
            return;
        Control = Value;
        if (OnMarkChanged)
            OnMarkChanged();
    }
};

// A card dialog's window: records what its logic tells it.
class TFakeCardDialog : public TCardDialogView {
public:
    QList<bool> Timer;
    // Cards presented at the reader, with the field each went into.
    QList<QPair<TMCardField, QString>> Scanned;
    QList<TMCardField> Focused;

    void SetScanTimer(bool On) override { Timer << On; }
    void ShowScannedCard(TMCardField Field, const QString &CardNo) override { Scanned << qMakePair(Field, CardNo); }
    void FocusField(TMCardField Field) override { Focused << Field; }
};
