/*
 * Passes every prompt on to another prompts port and keeps the application-wide busy cursor in
 * step with a stack of busy depths. SetBusy counts on the top entry. Each wait for the user pushes
 * a fresh zero entry for its lifetime, so the cursor drops while the box waits and comes back when
 * the entry is popped. A SetBusy(true) issued during the wait counts only on the inner entry.
 */
#include "gui/dialogs/window_prompts.h"

#include <QApplication>

// The busy cursor comes down for the scope of a wait for the user.
class TWindowPrompts::TWaitForUser {
public:
    explicit TWaitForUser(TWindowPrompts &Prompts) : FPrompts(Prompts)
    {
        FPrompts.FBusy.push_back(0);
        FPrompts.ShowCursor();
    }
    ~TWaitForUser()
    {
        FPrompts.FBusy.pop_back();
        FPrompts.ShowCursor();
    }
    TWaitForUser(const TWaitForUser &) = delete;
    TWaitForUser &operator=(const TWaitForUser &) = delete;

private:
    TWindowPrompts &FPrompts;
};

TWindowPrompts::~TWindowPrompts()
{
    if (FCursorUp)
        QApplication::restoreOverrideCursor();
}

void TWindowPrompts::ShowCursor()
{
    const bool busy = FBusy.back() > 0;
    // Qt's override cursor is touched only on a change, so this class never has more than one
    // override pushed, and FCursorUp tells whether it has one.
    if (busy == FCursorUp)
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    FCursorUp = busy;
}

void TWindowPrompts::SetBusy(bool On)
{
    int &depth = FBusy.back();
    if (On)
        ++depth;
    else if (depth > 0)
        --depth;
    ShowCursor();
    FShown.SetBusy(On);
}

void TWindowPrompts::ShowError(const QString &Msg)
{
    const TWaitForUser wait(*this);
    FShown.ShowError(Msg);
}

void TWindowPrompts::ShowInfo(const QString &Msg)
{
    const TWaitForUser wait(*this);
    FShown.ShowInfo(Msg);
}

bool TWindowPrompts::ConfirmYesNo(const QString &Msg)
{
    const TWaitForUser wait(*this);
    return FShown.ConfirmYesNo(Msg);
}

TConfirmResult TWindowPrompts::ConfirmYesNoCancel(const QString &Msg)
{
    const TWaitForUser wait(*this);
    return FShown.ConfirmYesNoCancel(Msg);
}

std::optional<QString> TWindowPrompts::ChooseOpenFile(const TFileDialogOptions &Dialog)
{
    const TWaitForUser wait(*this);
    return FShown.ChooseOpenFile(Dialog);
}

std::optional<QString> TWindowPrompts::ChooseSaveFile(const TFileDialogOptions &Dialog)
{
    const TWaitForUser wait(*this);
    return FShown.ChooseSaveFile(Dialog);
}
