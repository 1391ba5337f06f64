/*
 * Test version of the prompts. Each call appends a TEvent through Record, which then hands it to
 * OnEvent. Questions and file dialogs take their answers, in the order asked, from the front of
 * the queues the Answer methods fill. When a queue runs dry, the question goes onto the unexpected
 * list and gets No, Cancel or no file. Messages, Errors and Infos filter the event list. Clear
 * empties the events and the unexpected list but keeps unused answers and the progress state.
 */
#include "common/scripted_prompts.h"

QStringList TScriptedPrompts::Messages() const
{
    QStringList out;
    // Only error and info events count here; questions, progress and dialogs are skipped.
    for (const TEvent &e : FEvents) {
        if (e.Kind == TKind::Error)
            out << QStringLiteral("error: ") + e.Text;
        else if (e.Kind == TKind::Info)
            out << QStringLiteral("info: ") + e.Text;
    }
    return out;
}

QStringList TScriptedPrompts::Errors() const
{
    QStringList out;
    for (const TEvent &e : FEvents)
        if (e.Kind == TKind::Error)
            out << e.Text;
    return out;
}

QStringList TScriptedPrompts::Infos() const
{
    QStringList out;
    for (const TEvent &e : FEvents)
        if (e.Kind == TKind::Info)
            out << e.Text;
    return out;
}

void TScriptedPrompts::Clear()
{
    FEvents.clear();
    FUnexpected.clear();
}

void TScriptedPrompts::Record(const TEvent &Event)
{
    // The event is stored before OnEvent runs, so the callback already finds it in Events().
    FEvents.push_back(Event);
    if (OnEvent)
        OnEvent(Event);
}

void TScriptedPrompts::ShowError(const QString &Msg)
{
    Record({TKind::Error, Msg});
}

void TScriptedPrompts::ShowInfo(const QString &Msg)
{
    Record({TKind::Info, Msg});
}

bool TScriptedPrompts::ConfirmYesNo(const QString &Msg)
{
    bool yes = false;
    // With no scripted answer left, the question is listed as unexpected and answered No.
    if (FYesNo.empty()) {
        FUnexpected << Msg;
    } else {
        yes = FYesNo.front();
        FYesNo.pop_front();
    }
    // Value records the answer given: 1 for yes, 0 for no.
    Record({TKind::Confirm, Msg, yes ? 1 : 0});
    return yes;
}

TConfirmResult TScriptedPrompts::ConfirmYesNoCancel(const QString &Msg)
{
    TConfirmResult r = TConfirmResult::Cancel;
    if (FYesNoCancel.empty()) {
        FUnexpected << Msg;
    } else {
        r = FYesNoCancel.front();
        FYesNoCancel.pop_front();
    }
    // Value is the enum's integer: Yes 0, No 1, Cancel 2.
    Record({TKind::ConfirmCancel, Msg, int(r)});
    return r;
}

void TScriptedPrompts::SetProgressMax(int Max)
{
    FMax = Max;
    Record({TKind::ProgressMax, QString(), Max});
}

void TScriptedPrompts::StepProgress(int N)
{
    // Same rule as the console version: a negative N moves the position one step from its last
    // value.
    FPos = N >= 0 ? N : FPos + 1;
    // Any step shows the bar; only HideProgress hides it again.
    FVisible = true;
    Record({TKind::Progress, QString(), FPos});
}

void TScriptedPrompts::SetStatusText(const QString &Text)
{
    Record({TKind::Status, Text});
}

void TScriptedPrompts::HideProgress()
{
    FVisible = false;
    Record({TKind::HideProgress, QString()});
}

void TScriptedPrompts::SetBusy(bool On)
{
    // A plain counter with no lower limit, so an off without a matching on drives BusyDepth below
    // zero.
    FBusy += On ? 1 : -1;
    Record({TKind::Busy, QString(), On ? 1 : 0});
}

std::optional<QString> TScriptedPrompts::ChooseOpenFile(const TFileDialogOptions &Dialog)
{
    // LastDialog is set before the queue is checked, so an unexpected dialog can still be
    // inspected.
    LastDialog = Dialog;
    Record({TKind::OpenFile, Dialog.Title});
    if (FOpen.empty()) {
        FUnexpected << QStringLiteral("open dialog: ") + Dialog.Title;
        return std::nullopt;
    }
    // A scripted nullopt stands for the user cancelling; it is consumed like a chosen file.
    const bool chosen = FOpen.front().has_value();
    const QString file = chosen ? *FOpen.front() : QString();
    FOpen.pop_front();
    if (!chosen)
        return std::nullopt;
    return file;
}

std::optional<QString> TScriptedPrompts::ChooseSaveFile(const TFileDialogOptions &Dialog)
{
    LastDialog = Dialog;
    Record({TKind::SaveFile, Dialog.Title});
    if (FSave.empty()) {
        FUnexpected << QStringLiteral("save dialog: ") + Dialog.Title;
        return std::nullopt;
    }
    const bool chosen = FSave.front().has_value();
    // Same handling as the open dialog, with the save queue.
    const QString file = chosen ? *FSave.front() : QString();
    FSave.pop_front();
    if (!chosen)
        return std::nullopt;
    return file;
}

