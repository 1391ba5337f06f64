/*
 * Carries out the prompts port with Qt widgets: message boxes captioned from the language texts,
 * file dialogs, and a progress bar and status label handed in by the workspace. Windows-style
 * filters and default extensions are translated for QFileDialog, and the chosen name is checked
 * again for a missing extension. Parent chooses the parent of every box and dialog: the active
 * modal widget first, then the active window, then the main window. Progress calls work before any
 * controls are set, because each one checks its QPointer first. StepProgress lets paints and
 * timers run, so the display moves between steps.
 */
#include "gui/dialogs/qt_prompts.h"

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>

#include "gui/widgets/page_widgets.h"
#include "l10n/language_str.h"

QString QtFileFilter(const QString &Filter)
{
    // Names and pattern lists alternate; "Device File (*.ddx)|*.ddx|All Files (*.*)|*.*" splits
    // into four parts, read as pairs at indexes 0 and 2.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    // A trailing name that has no pattern part is dropped; an empty Filter gives one part, no
    // pair, and an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList wanted;
        for (QString p : std::as_const(patterns)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
            wanted << p;
            // "*.TXT" written for Windows also finds "notes.txt" here.
            if (p != p.toLower())
                wanted << p.toLower();
        }
        // "*.ddx;*.DDX" yields *.ddx, *.DDX and again *.ddx, because the lower-case copy is added;
        // removing duplicates keeps "*.ddx *.DDX".
        wanted.removeDuplicates();
        // "Device File (*.ddx)" already names its patterns; Qt wants them once,
        // at the end, in its own parentheses.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)$"));
        // "All Files (*.*)" loses its " (*.*)" here and is rebuilt below as "All Files (*)".
        name.remove(trailing);
        out << QStringLiteral("%1 (%2)").arg(name, wanted.join(QLatin1Char(' ')));
    }
    // QFileDialog separates filters with ";;".
    return out.join(QStringLiteral(";;"));
}

QString WithDefaultExt(const QString &FileName, const QString &DefaultExt, bool ForOpen)
{
    // "*.ddx" and ".ddx" both become "ddx".
    QString ext = DefaultExt;
    if (ext.startsWith(QLatin1String("*.")))
        ext.remove(0, 2);
    else if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // A wildcard extension (from "*" or "*.*") or an empty file name leaves the name as the dialog
    // gave it.
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || FileName.isEmpty())
        return FileName;
    const QFileInfo info(FileName);
    // Any suffix counts, so "unit.bak" is kept as it is and does not become "unit.bak.ddx".
    if (!info.suffix().isEmpty())
        return FileName;
    const QString withExt = FileName + QLatin1Char('.') + ext;
    // Open: "unit" is kept when it exists, and also when "unit.ddx" does not exist either. Only a
    // missing "unit" next to an existing "unit.ddx" gives "unit.ddx". Save always adds the
    // extension.
    if (ForOpen && (info.exists() || !QFileInfo::exists(withExt)))
        return FileName;
    return withExt;
}

void TQtPrompts::SetProgressControls(QProgressBar *Bar, QLabel *Tip)
{
    FBar = Bar;
    FTip = Tip;
}

QWidget *TQtPrompts::Parent() const
{
    // A box raised from inside a modal dialog takes that dialog as parent and stacks over it. With
    // no active window it falls back to the main window, which the QPointer nulls if that window
    // is gone or was never set.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return FMainWindow.data();
}

namespace {

int RunBox(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Msg,
           QMessageBox::StandardButtons Buttons, QMessageBox::StandardButton Default)
{
    QMessageBox box(Icon, Title, Msg, Buttons, Parent);
    box.setDefaultButton(Default);
    // Qt's own captions are English; a language file without a caption
    // leaves Qt's.
    const std::pair<QMessageBox::StandardButton, const QString *> captions[] {
        {QMessageBox::Ok, &Txt::Btn_OK}, {QMessageBox::Cancel, &Txt::Btn_Cancel},
        {QMessageBox::Yes, &Txt::Btn_Yes}, {QMessageBox::No, &Txt::Btn_No}};
    // box.button gives null for a button this box lacks, so only the shown buttons are renamed.
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *shown = box.button(button); shown && !caption->isEmpty())
            shown->setText(*caption);
    // Windows and automation find it by what it is.
    box.setObjectName(QStringLiteral("MessageBox"));
    // exec returns the StandardButton that closed the box, which the callers below compare.
    return box.exec();
}

} // namespace

void TQtPrompts::ShowError(const QString &Msg)
{
    RunBox(Parent(), QMessageBox::Critical, Txt::APP_ErrorTitle, Msg, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtPrompts::ShowInfo(const QString &Msg)
{
    // An information box has no icon and no title.
    RunBox(Parent(), QMessageBox::NoIcon, QString(), Msg, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtPrompts::ConfirmYesNo(const QString &Msg)
{
    // Yes is the default button, so Enter answers yes.
    return RunBox(Parent(), QMessageBox::Question, Txt::APP_ConfirmTitle, Msg,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

TConfirmResult TQtPrompts::ConfirmYesNoCancel(const QString &Msg)
{
    // Escape and the close box give Cancel.
    switch (RunBox(Parent(), QMessageBox::Question, Txt::APP_ConfirmTitle, Msg,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return TConfirmResult::Yes;
    case QMessageBox::No:
        return TConfirmResult::No;
    default:
        return TConfirmResult::Cancel;
    }
}

void TQtPrompts::SetProgressMax(int Max)
{
    if (FBar)
        FBar->setMaximum(Max);
}

void TQtPrompts::StepProgress(int N)
{
    // A negative N advances by one from the last position, and N >= 0 sets it outright:
    // StepProgress(5) followed by StepProgress(-1) shows 6.
    FPos = N >= 0 ? N : FPos + 1;
    if (FBar) {
        FBar->setValue(FPos);
        // The bar appears on the first step, and HideProgress hides it again.
        FBar->setVisible(true);
        FBar->repaint();
    }
    LetWindowRepaint();
}

void TQtPrompts::LetWindowRepaint()
{
    // Paints and timers, no clicks or keys: the sequence goes on only
    // after this returns.
    ++FRepainting;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --FRepainting;
}

void TQtPrompts::SetStatusText(const QString &Text)
{
    if (FTip) {
        SetValue(FTip, Text);
        // Paints at once only while the label is shown.
        if (FTip->isVisible())
            FTip->repaint();
    }
}

void TQtPrompts::HideProgress()
{
    if (FBar)
        FBar->setVisible(false);
    if (FTip)
        SetValue(FTip, QString());
}

std::optional<QString> TQtPrompts::ChooseOpenFile(const TFileDialogOptions &Dialog)
{
    return ChooseFile(Dialog, true);
}

std::optional<QString> TQtPrompts::ChooseSaveFile(const TFileDialogOptions &Dialog)
{
    return ChooseFile(Dialog, false);
}

std::optional<QString> TQtPrompts::ChooseFile(const TFileDialogOptions &Dialog, bool ForOpen)
{
    QFileDialog dialog(Parent(), Dialog.Title);
    dialog.setObjectName(ForOpen ? QStringLiteral("OpenDialog") : QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(ForOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // MustExist matters only when opening; a save dialog accepts any name.
    dialog.setFileMode(ForOpen && Dialog.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QtFileFilter(Dialog.Filter));
    QString suffix = Dialog.DefaultExt;
    // Strips a leading "*." or "." as WithDefaultExt does; a suffix still holding '*' (from "*.*")
    // is not set.
    suffix.remove(QRegularExpression(QStringLiteral("^\\*?\\.")));
    if (!suffix.contains(QLatin1Char('*')))
        dialog.setDefaultSuffix(suffix);
    if (!Dialog.ConfirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancel, or an accept with nothing selected, gives no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A desktop's own dialog may ignore the default suffix.
    const QString chosen = dialog.selectedFiles().constFirst();
    const QString named = WithDefaultExt(chosen, Dialog.DefaultExt, ForOpen);
    // When the extension was added after the dialog closed, the dialog's own overwrite question
    // was about the name without it, so the question is asked again for the final name.
    if (!ForOpen && Dialog.ConfirmOverwrite && named != chosen && QFileInfo::exists(named)
        && !ConfirmYesNo(Txt::APP_ConfirmReplaceFile.arg(named)))
        return std::nullopt;
    return named;
}
