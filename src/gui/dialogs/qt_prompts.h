#pragma once

#include <QPointer>
#include <QString>

#include "common/prompts.h"

class QLabel;
class QProgressBar;
class QWidget;

// "Device File (*.ddx)|*.ddx|All Files (*.*)|*.*" as a QFileDialog filter:
// "Device File (*.ddx);;All Files (*)". "*.*" becomes "*", since a file
// name on Linux need not have an extension, and "*.TXT" also takes "*.txt".
QString QtFileFilter(const QString &Filter);

// The name a dialog returned with the default extension ("*.ddx") added when
// it has none. An open dialog adds it only when that names an existing file
// and the name as typed does not.
QString WithDefaultExt(const QString &FileName, const QString &DefaultExt, bool ForOpen);

// The prompts port in Qt: message boxes titled from the named texts, file
// dialogs, and the workspace's progress bar and status label. The busy
// cursor is the window's (TWindowPrompts), which takes it down while a box
// of this port waits.
class TQtPrompts : public TPrompts {
public:
    TQtPrompts() = default;
    TQtPrompts(const TQtPrompts &) = delete;
    TQtPrompts &operator=(const TQtPrompts &) = delete;

    // The window boxes fall back to when no window is active.
    void SetMainWindow(QWidget *Window) { FMainWindow = Window; }
    // The workspace's ProgressBar and Label_UploadTip.
    void SetProgressControls(QProgressBar *Bar, QLabel *Tip);

    void ShowError(const QString &Msg) override;
    void ShowInfo(const QString &Msg) override;
    bool ConfirmYesNo(const QString &Msg) override;
    TConfirmResult ConfirmYesNoCancel(const QString &Msg) override;

    void SetProgressMax(int Max) override;
    void StepProgress(int N) override;
    void SetStatusText(const QString &Text) override;
    void HideProgress() override;
    void LetWindowRepaint() override;
    bool Repainting() const override { return FRepainting > 0; }

    void SetBusy(bool) override {}

    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &Dialog) override;
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &Dialog) override;

private:
    QWidget *Parent() const;
    std::optional<QString> ChooseFile(const TFileDialogOptions &Dialog, bool ForOpen);

    QPointer<QWidget> FMainWindow;
    QPointer<QProgressBar> FBar;
    QPointer<QLabel> FTip;
    int FPos = 0;
    int FRepainting = 0;
};
