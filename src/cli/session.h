#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "common/scripted_prompts.h"
#include "workspace/device_link.h"
#include "workspace/link_session.h"
#include "workspace/workspace.h"
#include "workspace/workspace_view.h"

namespace Cli {

// Ctrl-C (or SIGTERM) ended the command before its next exchange.
class ECliInterrupted : public std::exception {
public:
    const char *what() const noexcept override { return "interrupted"; }
};

// The session's link, which refuses further exchanges once the user
// interrupted the command.
class TCliLink : public TDeviceLink {
public:
    explicit TCliLink(TDeviceLink &Inner) : FInner(Inner) {}
    bool DeviceLinked() const override { return FInner.DeviceLinked(); }
    void Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result) override;
    void SetDetectDev(bool On) override { FInner.SetDetectDev(On); }
    void SetTracing(bool On) override { FInner.SetTracing(On); }
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override { return FInner.TakeTraceRecords(); }
    void ClearTraceRecords() override { FInner.ClearTraceRecords(); }
    // Off while a command has to finish what it started (stopping a trace).
    void SetInterruptible(bool On) { FInterruptible = On; }

private:
    TDeviceLink &FInner;
    bool FInterruptible = true;
};

// The workspace's windows, for a terminal. The pages without controls here
// keep what the core shows and give it back when it collects, so every
// value comes from the record. Questions a window would ask are answered as
// the command line already decided: a card list to download was named on
// it, so its card view counts as confirmed. The rows of a scan are printed
// as they come, and Ctrl-C is held while the door station holds part of a
// list.
class TCliView : public TDebugView, public TDeviceCardView, public TUnbrokenWriteListener {
public:
    std::function<void()> OnDebugRow;

    void Attach(TDeviceWorkspace &Workspace)
    {
        Workspace.DebugPage().SetView(*this);
        Workspace.DeviceCardPage().SetView(*this);
        Workspace.Context().UnbrokenWrites = this;
    }

    void SetVoltageColumnsShown(bool) override {}
    void RefreshDebugGrid() override
    {
        if (OnDebugRow)
            OnDebugRow();
    }
    bool ShowCardView(TCardViewMode Mode, TCardViewLogic &) override { return Mode == TCardViewMode::Download; }
    // Cards are added and master cards set from arguments, without dialogs.
    bool RunCardInputDialog(TCardInputLogic &) override { return false; }
    void RunMasterCardDialog(TMasterCardLogic &) override {}
    void UnbrokenWriteBegun(const QString &What, int Total) override;
    void UnbrokenWriteProgress(int Written) override;
    void UnbrokenWriteEnded() override;
};

// One command's run: the prompts port for the terminal, a workspace on a
// link session, and the signals that end it. The first Ctrl-C ends
// the command before its next exchange; a second one during an exchange
// that still waits for its time-out quits at once (no file is being written
// then). From the clear of the door station's cards or room table to the
// last write, the first Ctrl-C is held until the writes are done and a
// second one quits at once, saying how much the door station now holds.
class TCliSession {
public:
    explicit TCliSession(const TContext &Context);
    ~TCliSession();
    TCliSession(const TCliSession &) = delete;
    TCliSession &operator=(const TCliSession &) = delete;

    TDeviceWorkspace &Workspace() { return *FWorkspace; }
    TCliPrompts &Prompts() { return FPrompts; }
    TCliView &View() { return FView; }
    TCliLink &Link() { return FLink; }
    TLinkSession &LinkSession() { return FLinkSession; }

    // Starts the link and waits, at most the context's wait,
    // for a VZR40 door station; otherwise "The device not connected" (with
    // the port's reason when it did not open) and the command ends.
    void Connect();
    void SetInterruptible(bool On) { FLink.SetInterruptible(On); }
    // A stop signal came.
    static bool Interrupted();

    // Runs the operation: ExitOk when it ran to its end, ExitFailure when it
    // ended by an error (already shown) or an interruption.
    int Run(const std::function<void()> &Operation);

private:
    TContext FContext;
    TCliPrompts FPrompts;
    TLinkSession FLinkSession;
    TCliLink FLink {FLinkSession.Link()};
    TCliView FView;
    std::unique_ptr<TDeviceWorkspace> FWorkspace;
};

} // namespace Cli

namespace Cli {

// Runs a command's work: ExitOk when it ran to its end, ExitFailure when it
// ended by an error (shown through Prompts) or an interruption.
int RunCommand(TCliPrompts &Prompts, const std::function<void()> &Operation);

} // namespace Cli
