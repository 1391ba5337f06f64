#pragma once

#include <optional>

#include <QString>

// The one way the core talks to the user. The GUI implements it with Qt
// dialogs; the command-line tool and the tests with scripted answers.

enum class TConfirmResult { Yes, No, Cancel };

struct TFileDialogOptions {
    QString Title;            // "Open", "Save", "Export Trace", ...
    QString Filter;           // "Device File (*.ddx)|*.ddx|All Files (*.*)|*.*"
    QString DefaultExt;       // "*.ddx"
    bool MustExist = false;   // open dialogs
    bool ConfirmOverwrite = false;
};

class TPrompts {
public:
    virtual ~TPrompts() = default;

    virtual void ShowError(const QString &Msg) = 0;
    virtual void ShowInfo(const QString &Msg) = 0;
    virtual bool ConfirmYesNo(const QString &Msg) = 0;
    // Closing the box counts as Cancel.
    virtual TConfirmResult ConfirmYesNoCancel(const QString &Msg) = 0;

    virtual void SetProgressMax(int Max) = 0;
    // N >= 0 sets the position, N < 0 advances it by one; shows the bar and
    // lets the window repaint without taking input.
    virtual void StepProgress(int N) = 0;
    virtual void SetStatusText(const QString &Text) = 0;
    virtual void HideProgress() = 0;
    // Lets the window repaint without taking input and without moving the
    // bar: between the exchanges of a step that does not advance it.
    virtual void LetWindowRepaint() {}
    // True while StepProgress or LetWindowRepaint lets the window run: what
    // runs then (a timer) must not start a device operation.
    virtual bool Repainting() const { return false; }

    // Nested calls balance: the cursor is normal again after the last off.
    virtual void SetBusy(bool On) = 0;

    // Empty when the user cancelled.
    virtual std::optional<QString> ChooseOpenFile(const TFileDialogOptions &Dialog) = 0;
    virtual std::optional<QString> ChooseSaveFile(const TFileDialogOptions &Dialog) = 0;

    // Shows the error, then ends the current user action without a further
    // message (ESilentAbort).
    [[noreturn]] void ShowErrorAbort(const QString &Msg);
};

// Ends the current user action without a message.
[[noreturn]] void SilentAbort();

// Busy cursor for a scope; restored on every exit, errors included.
class TBusyCursor {
public:
    explicit TBusyCursor(TPrompts &Prompts) : FPrompts(Prompts) { FPrompts.SetBusy(true); }
    ~TBusyCursor() { FPrompts.SetBusy(false); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    TPrompts &FPrompts;
};

// Prints messages on standard error and answers every question with No
// (Cancel for three-way questions); for tools without a user at hand.
class TConsolePrompts : public TPrompts {
public:
    void ShowError(const QString &Msg) override;
    void ShowInfo(const QString &Msg) override;
    bool ConfirmYesNo(const QString &Msg) override;
    TConfirmResult ConfirmYesNoCancel(const QString &Msg) override;
    void SetProgressMax(int Max) override;
    void StepProgress(int N) override;
    void SetStatusText(const QString &Text) override;
    void HideProgress() override;
    void SetBusy(bool) override {}
    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &) override { return std::nullopt; }

    bool ShowProgress = false;  // print progress lines as well

private:
    int FMax = 0;
    int FPos = 0;
};
