#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "common/prompts.h"

// Records every message, question, progress step and file choice, and
// answers from a script. A question without a scripted answer is recorded as
// unexpected and answered No / Cancel / no file.
class TScriptedPrompts : public TPrompts {
public:
    enum class TKind {
        Error, Info, Confirm, ConfirmCancel, ProgressMax, Progress, Status,
        HideProgress, Busy, OpenFile, SaveFile
    };
    struct TEvent {
        TKind Kind;
        QString Text;     // message, status text or dialog title
        int Value = 0;    // progress position or maximum, busy on (1) / off (0)
    };

    void AnswerYesNo(bool Yes) { FYesNo.push_back(Yes); }
    void AnswerYesNoCancel(TConfirmResult R) { FYesNoCancel.push_back(R); }
    void AnswerOpenFile(std::optional<QString> File) { FOpen.push_back(std::move(File)); }
    void AnswerSaveFile(std::optional<QString> File) { FSave.push_back(std::move(File)); }

    const std::vector<TEvent> &Events() const { return FEvents; }
    // Texts of the error and info boxes, in order, "error: " / "info: " first.
    QStringList Messages() const;
    QStringList Errors() const;
    QStringList Infos() const;
    int ProgressPosition() const { return FPos; }
    int ProgressMax() const { return FMax; }
    bool ProgressVisible() const { return FVisible; }
    int BusyDepth() const { return FBusy; }
    QStringList Unexpected() const { return FUnexpected; }
    void Clear();

    void ShowError(const QString &Msg) override;
    void ShowInfo(const QString &Msg) override;
    bool ConfirmYesNo(const QString &Msg) override;
    TConfirmResult ConfirmYesNoCancel(const QString &Msg) override;
    void SetProgressMax(int Max) override;
    void StepProgress(int N) override;
    void SetStatusText(const QString &Text) override;
    void HideProgress() override;
    void SetBusy(bool On) override;
    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &Dialog) override;
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &Dialog) override;

    // The last file dialog asked for, to check titles, filters and extensions.
    TFileDialogOptions LastDialog;
    // Called with each event as it is recorded, to look at the program as
    // it was when the question was asked or the bar moved.
    std::function<void(const TEvent &)> OnEvent;

private:
    void Record(const TEvent &Event);

    std::vector<TEvent> FEvents;
    std::deque<bool> FYesNo;
    std::deque<TConfirmResult> FYesNoCancel;
    std::deque<std::optional<QString>> FOpen;
    std::deque<std::optional<QString>> FSave;
    QStringList FUnexpected;
    int FMax = 0;
    int FPos = 0;
    bool FVisible = false;
    int FBusy = 0;
};

