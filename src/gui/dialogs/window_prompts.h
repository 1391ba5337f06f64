#pragma once

#include <vector>

#include "common/prompts.h"

// The window's prompts port: it hands everything to Shown (the Qt boxes, or
// a script in the tests) and owns the busy cursor. The busy cursor is an
// override cursor over every window of the program, so it comes down while
// a message, a question or a file dialog waits for the user and goes up
// again afterwards; an operation started from inside such a wait has a busy
// cursor of its own.
class TWindowPrompts : public TPrompts {
public:
    explicit TWindowPrompts(TPrompts &Shown) : FShown(Shown) {}
    ~TWindowPrompts() override;
    TWindowPrompts(const TWindowPrompts &) = delete;
    TWindowPrompts &operator=(const TWindowPrompts &) = delete;

    void ShowError(const QString &Msg) override;
    void ShowInfo(const QString &Msg) override;
    bool ConfirmYesNo(const QString &Msg) override;
    TConfirmResult ConfirmYesNoCancel(const QString &Msg) override;
    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &Dialog) override;
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &Dialog) override;

    void SetProgressMax(int Max) override { FShown.SetProgressMax(Max); }
    void StepProgress(int N) override { FShown.StepProgress(N); }
    void SetStatusText(const QString &Text) override { FShown.SetStatusText(Text); }
    void HideProgress() override { FShown.HideProgress(); }
    void LetWindowRepaint() override { FShown.LetWindowRepaint(); }
    bool Repainting() const override { return FShown.Repainting(); }

    void SetBusy(bool On) override;
    // True while the busy cursor is up.
    bool Busy() const { return FCursorUp; }

private:
    class TWaitForUser;
    void ShowCursor();

    TPrompts &FShown;
    // Busy depth per wait for the user, the current one last.
    std::vector<int> FBusy {0};
    bool FCursorUp = false;
};
