#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "device/device_data.h"
#include "workspace/card_file_page.h"
#include "workspace/card_ops.h"
#include "workspace/debug_page.h"
#include "workspace/advparam_page.h"
#include "workspace/device_card_page.h"
#include "workspace/info_page.h"
#include "workspace/param_page.h"
#include "workspace/room_table.h"
#include "workspace/trace_page.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

// Pages of the workspace. The window's tab table puts them in tab order.
enum class TWorkPage { Info, Param, AdvParam, Access, RoomTable, Debug, Trace };

// What a file handed to the program (named when it starts, dropped on the
// window) is opened as, by its extension as the file dialogs name them:
// a device file (*.ddx) or an access-card file (*.acd); any case.
enum class TGivenFileKind { Device, Cards, Unknown };
TGivenFileKind GivenFileKind(const QString &FileName);

// The device workspace without its windows: the document (the device record
// and its file), Upload, and the pages with every operation behind their
// buttons, one function per step. Messages,
// questions, progress and file choices go through the prompts port given
// here; a failed step ends its operation with ShowErrorAbort (ESilentAbort),
// and what was done before it stays.
//
// It is made first; then each window page attaches itself to its core page
// as that page's view (SetView), and Start shows the defaults in them. The
// windows show the values they are handed and give back what the user
// edited. They call MarkChanged on every change of a marked control; the
// read steps that fill those controls mark the document changed
// themselves.
class TDeviceWorkspace {
public:
    TDeviceWorkspace(TDeviceLink &Link, TPrompts &Prompts);
    ~TDeviceWorkspace();
    TDeviceWorkspace(const TDeviceWorkspace &) = delete;
    TDeviceWorkspace &operator=(const TDeviceWorkspace &) = delete;

    // The window of the document's title.
    void SetDocumentView(TDocumentView &View) { FDocumentView = &View; }
    // Once the views are attached: the defaults of a new workspace shown.
    void Start();

    TDevice_VZR40 &Device() { return FDevice; }
    const TDevice_VZR40 &Device() const { return FDevice; }
    bool DataChanged() const { return FContext.DataChanged; }
    void MarkChanged() { FContext.MarkChanged(); }
    TWorkspaceContext &Context() { return FContext; }
    TPrompts &Prompts() { return FContext.Prompts; }
    // A device operation is under way: timers that send commands wait.
    bool OperationRunning() const { return FContext.OperationRunning(); }

    TCardOperations &Cards() { return FCards; }
    TInfoPage &InfoPage() { return FInfoPage; }
    const TInfoPage &InfoPage() const { return FInfoPage; }
    TParamPage &ParamPage() { return FParamPage; }
    TAdvParamPage &AdvParamPage() { return FAdvParamPage; }
    TRoomTablePage &RoomTablePage() { return FRoomTablePage; }
    TCardFilePage &CardFilePage() { return FCardFilePage; }
    TDeviceCardPage &DeviceCardPage() { return FDeviceCardPage; }
    TDebugPage &DebugPage() { return FDebugPage; }
    TTracePage &TracePage() { return FTracePage; }

    // The title last set: "VZR40-Config - UnNamed" or with the file name.
    QString DocumentTitle() const { return FDocumentTitle; }

    // ---- document

    void NewDevice();
    // The Open command: asks for a device file and opens it.
    void LoadFromFile();
    // Open without the dialog. The name list and the call table start empty,
    // so the room table shows the file's lists alone. A file the record
    // rejects is reported and leaves pages, lists, title and DataChanged as
    // they were.
    void OpenDeviceFile(const QString &FileName);
    // A file handed to the program, opened as its kind says: a device file
    // as Open does, after the questions about the card list and the
    // document; an access-card file as the File Operation page's Open does,
    // after the question about the card list. A path that is none of them
    // is reported; nothing changes. Returns the kind opened.
    TGivenFileKind OpenGivenFile(const QString &FileName);
    // Before the document is replaced or the program ends: a changed card
    // list may be saved (Cancel aborts silently), then a changed document.
    void QuerySaveChanges();
    // Save As when the document has no file yet.
    void Save();
    // Cancelling the dialog aborts silently; the document stays changed.
    void SaveAs();
    // Save As without the dialog. A failed write is reported; the old file,
    // the document's name and DataChanged stay as they were.
    void SaveDeviceFile(const QString &FileName);
    void CollectAll();

    // A door station was just found: its identity, then Upload when it is
    // another one and the user agrees, else the card summary.
    void CheckNewDevice();
    // The last step of the windows' ApplyLanguage.
    void ApplyLanguage();

    // ---- Upload: every step reads into the record and shows it on its page

    void Btn_UploadClick();
    void ReadAllFromDevice();
    // 0x31: the Parameter page and the door station's identity.
    void ReadDeviceProperty();

    // Before leaving From: a running trace is stopped first; false when
    // the stop failed and the page has to stay in front.
    bool WorkPageChanging(TWorkPage From);

    // Runs a user action the way the windows' handlers do: a silent abort
    // ends it quietly, any other error is shown through this workspace's
    // prompts. True when it ran to its end.
    bool RunAction(const std::function<void()> &Action);

private:
    void SetDocumentTitle(const QString &Name);
    // Every page from the record.
    void ShowAll();

    TDevice_VZR40 FDevice;
    TWorkspaceContext FContext;
    TDocumentView *FDocumentView = &FContext.NoWindow;
    TCardOperations FCards;
    TInfoPage FInfoPage;
    TParamPage FParamPage;
    TAdvParamPage FAdvParamPage;
    TRoomTablePage FRoomTablePage;
    TCardFilePage FCardFilePage;
    TDeviceCardPage FDeviceCardPage;
    TDebugPage FDebugPage;
    TTracePage FTracePage;
    QString FDocumentTitle;
};

// Runs a user action: a silent abort ends it quietly, any other error is
// shown with Prompts. True when it ran to its end.
bool RunWorkspaceAction(TPrompts &Prompts, const std::function<void()> &Action);
