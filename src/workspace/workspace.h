#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "common/my_simple_dataset.h"
#include "device/device_data.h"
#include "workspace/card_file_page.h"
#include "workspace/card_ops.h"
#include "workspace/debug_page.h"
#include "workspace/device_card_page.h"
#include "workspace/trace_page.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

// Pages of the workspace, in tab order.
enum class TWorkPage { Info, Param, AdvParam, Access, RoomTable, Debug, Trace };

// The device workspace without its windows: the device record, the tables of
// its pages, the document state and every operation behind the workspace's
// buttons, one function per step. Messages, questions, progress and file
// choices go through the prompts port; a failed step ends its operation
// with ShowErrorAbort (ESilentAbort), and what was done before it stays.
//
// The windows (TWorkspaceView) show the record and collect their controls
// into it: ShowParams / ShowAdvParams after a read, CollectParams /
// CollectAdvParams / CollectTags before a download. They call MarkChanged
// on every change of a marked control; the read steps that fill those
// controls mark the document changed themselves.
class TDeviceCmd_31_R;

class TDeviceWorkspace {
public:
    // View: the windows, not owned; none for the command-line tool. It is
    // already called here (Parameter page defaults, the empty card table).
    explicit TDeviceWorkspace(TDeviceLink &Link, TWorkspaceView *View = nullptr);
    ~TDeviceWorkspace();
    TDeviceWorkspace(const TDeviceWorkspace &) = delete;
    TDeviceWorkspace &operator=(const TDeviceWorkspace &) = delete;

    TDevice_VZR40 &Device() { return FDevice; }
    const TDevice_VZR40 &Device() const { return FDevice; }
    bool DataChanged() const { return FDataChanged; }
    TWorkspaceContext &Context() { return FContext; }
    TCardOperations &Cards() { return FCards; }
    TCardFilePage &CardFilePage() { return FCardFilePage; }
    TDeviceCardPage &DeviceCardPage() { return FDeviceCardPage; }
    TDebugPage &DebugPage() { return FDebugPage; }
    TTracePage &TracePage() { return FTracePage; }
    const std::optional<QStringList> &CusLabelList() const { return FCusLabelList; }
    // The title last set: "VZR40-Config - UnNamed" or with the file name.
    QString DocumentTitle() const { return FDocumentTitle; }

    TMySimpleADODataset Query_RoomTable {QStringLiteral("Query_RoomTable")};

    // ---- document

    void NewDevice();
    // The Open command: asks for a device file and opens it.
    void LoadFromFile();
    // Open without the dialog. The name list and the call table start empty,
    // so the room table shows the file's lists alone. A file the record
    // rejects is reported and leaves pages, lists, title and DataChanged as
    // they were.
    void OpenDeviceFile(const QString &FileName);
    // Save As when the document has no file yet.
    void Save();
    // Cancelling the dialog aborts silently; the document stays changed.
    void SaveAs();
    // Save As without the dialog. A failed write is reported; the old file,
    // the document's name and DataChanged stay as they were.
    void SaveDeviceFile(const QString &FileName);
    void CollectAll();
    void MarkChanged() { FDataChanged = true; }

    // ---- Information page

    // A door station was just found: its identity, then Upload when it is
    // another one and the user agrees, else the card summary.
    void CheckNewDevice();
    void ReadDeviceIdentity();
    void ShowDeviceInfo();
    void ClearDevInfo();
    // The last step of the windows' ApplyLanguage.
    void ApplyLanguage();
    // What ShowDeviceInfo puts on the Information page.
    TDeviceInfoTexts DeviceInfoTexts() const;
    static TDeviceInfoTexts UnknownDeviceInfoTexts();
    // 12.5 -> "12.50", 9.8 -> " 9.80", 0 or below -> "Unknown".
    static QString VoltageText(double Voltage);

    // ---- Upload

    void Btn_UploadClick();
    void ReadAllFromDevice();
    void ReadDeviceProperty();
    void ReadAdvParams();
    void ReadAccessSummary();
    void ReadProjectName();
    void ReadDeviceName();
    void ReadNameList();
    // 32 characters "0" / "1", character n for address n.
    QString ReadNameSlots();
    std::unique_ptr<TNameListItem> ReadNameEntry(int RoomAddr);
    void ReadCallTable();
    int ReadCallTableCount();
    // Appends copies of the entries from Start (counted from 0).
    void ReadCallTableChunk(int Start, TCallTableList &List);

    // ---- Parameter and Advance pages, tags

    void Btn_ResetParamsClick();
    void Btn_ResetAdvParamsClick();
    void Btn_ParameterDownloadClick();
    void Btn_AdvParameterDownloadClick();
    void Btn_DownloadTagsClick();
    void Btn_ClearTagsClick();
    void WriteParams();
    // Refuses unlock codes or an input mode that do not fit the layout
    // before anything is sent.
    void WriteAdvParams();
    void WriteProjectName();
    void WriteDeviceName();
    // Device files do not carry the unlock codes, the input mode and the
    // room table mode: the door station's own (0x39) into the record, the
    // other advanced values untouched. For downloads from a file.
    void ReadAdvCodes();

    // ---- Room Table page

    void BuildRoomTable();
    void ShowNameList();
    void ShowCallTable();
    void CollectNameList();
    void CollectCallTable();
    void Btn_DownloadRoomTableClick();
    // Unbroken, when given, hears of every entry written.
    void WriteNameList(TUnbrokenWrite *Unbroken = nullptr);
    void WriteNameEntry(const TNameListItem &Item);
    // Entries with a room number and a name; the others are not sent.
    static bool NameEntryWritten(const TNameListItem &Item);
    void WriteCallTable(TUnbrokenWrite *Unbroken = nullptr);
    // Entries Start to Start + 6 that exist, from position Start + 1.
    void WriteCallTableChunk(int Start);

    // ---- page switching

    // Before leaving From: a running trace is stopped first; false when
    // the stop failed and the page has to stay in front.
    bool WorkPageChanging(TWorkPage From);
    static bool UploadVisibleOn(TWorkPage Page);

private:
    void SetDocumentTitle(const QString &Name);
    // Model, versions, serial number and voltages of a 0x31 reply.
    void StoreIdentity(const TDeviceCmd_31_R &Reply);
    TWorkspaceView &View() { return *FView; }

    TDevice_VZR40 FDevice;
    std::unique_ptr<TWorkspaceView> FOwnView;
    TWorkspaceView *FView;
    TWorkspaceContext FContext;
    TCardOperations FCards;
    TCardFilePage FCardFilePage;
    TDeviceCardPage FDeviceCardPage;
    TDebugPage FDebugPage;
    TTracePage FTracePage;
    std::optional<QStringList> FCusLabelList;
    bool FDataChanged = false;
    QString FDocumentTitle;
};

// Runs a user action the way the windows' handlers do: a silent abort ends
// it quietly, any other error is shown with ShowError. True when it ran to
// its end.
bool RunWorkspaceAction(const std::function<void()> &Action);
