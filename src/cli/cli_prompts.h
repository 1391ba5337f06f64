#pragma once

#include <optional>

#include <QString>

#include "common/prompts.h"

namespace Cli {

// The prompts port of the command-line tool. Everything goes to standard
// error, so that standard output holds only what scripts read: errors as
// "error: TEXT", other messages as they stand, progress as "TEXT 12/41".
// Questions are never put to the terminal: a command answers them with its
// flags before it starts, so one that reaches this port is refused.
class TCliPrompts : public TPrompts {
public:
    explicit TCliPrompts(bool Quiet = false) : FQuiet(Quiet) {}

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

    // A line that belongs to an error (its cause), shown even when quiet.
    void ShowDetail(const QString &Msg);

    // The progress line for a position, or empty when none is due: the first
    // one of a status text, then one per percent, and the last.
    QString ProgressLine(int Position);

private:
    bool FQuiet;
    int FMax = 0;
    int FPos = 0;
    int FLastPercent = -1;
    QString FStatus;
    bool FStatusShown = true;
};

} // namespace Cli
