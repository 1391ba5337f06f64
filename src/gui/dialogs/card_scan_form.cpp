/*
 * Provides the scan handling shared by card dialogs. The dialog is attached to the logic as its
 * view for as long as it exists, and ScanTimer starts and stops when the logic asks. The reader is
 * armed through the logic's FormActivate when the dialog is shown or activated. FInActivate blocks
 * this arming while RunOk runs and while FormActivate is already running.
 */
#include "gui/dialogs/card_scan_form.h"

#include <QApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QTimer>

namespace {
// Poll period in milliseconds, about five polls a second.
constexpr int ScanInterval = 200;
}

TCardScanForm::TCardScanForm(TPrompts &Prompts, QWidget *Parent, TCardScanDialogLogic &Logic)
    : TBaseBoxForm(Prompts, Parent), FScanLogic(Logic), FScanTimer(new QTimer(this))
{
    FScanTimer->setObjectName(QStringLiteral("ScanTimer"));
    FScanTimer->setInterval(ScanInterval);
    // Ticks that fire while a message box or another modal window is on top are dropped, not
    // queued.
    connect(FScanTimer, &QTimer::timeout, this, [this] {
        // Not under a message box of this dialog's own.
        if (QApplication::activeModalWidget() == this)
            Run([this] { ScanTick(); });
    });
    FScanLogic.AttachDialog(this);
}

TCardScanForm::~TCardScanForm()
{
    FScanTimer->stop();
    FScanLogic.AttachDialog(nullptr);
}

void TCardScanForm::SetScanTimer(bool On)
{
    if (On)
        FScanTimer->start();
    else
        FScanTimer->stop();
}

bool TCardScanForm::event(QEvent *Event)
{
    const bool handled = TBaseBoxForm::event(Event);
    // A platform that does not activate a new window still shows it.
    if (Event->type() == QEvent::WindowActivate)
        FormActivate();
    else if (Event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return handled;
}

void TCardScanForm::FormActivate()
{
    if (FInActivate || !isVisible())
        return;
    FInActivate = true;
    const auto done = qScopeGuard([this] { FInActivate = false; });
    Run([this] { FScanLogic.FormActivate(); });
}

void TCardScanForm::RunOk(const std::function<bool()> &Ok)
{
    FInActivate = true;
    const auto done = qScopeGuard([this] { FInActivate = false; });
    if (Ok())
        accept();
}
