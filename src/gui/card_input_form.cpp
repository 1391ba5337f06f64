/*
 * Builds the Add Card dialog, in which a card number is typed or arrives from the door station's
 * reader, and passes its events to the TCardInputLogic given to the constructor. The constructor
 * attaches the dialog to the logic as its view, and the destructor stops ScanTimer and detaches
 * it, so the logic's calls to SetScanTimer, ShowScannedCard and FocusField reach a live dialog.
 * Show and window activation lead to FormActivate, which forwards to the logic's FormActivate.
 * Each ScanTimer tick polls through the logic's ScanTimerTimer, but only while this dialog is the
 * active modal widget. FInActivate is set during OK and during FormActivate, so an activation that
 * arrives in that time does not run the logic's FormActivate again.
 */
#include "gui/card_input_form.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

#include "gui/card_controls.h"
#include "l10n/language_str.h"

namespace {
// Milliseconds between polls of the reader; QTimer intervals are in milliseconds, so 200 gives
// about five polls a second.
constexpr int ScanInterval = 200;
}

TAccessCardInputForm::TAccessCardInputForm(TPrompts &Prompts, QWidget *Parent, TCardInputLogic &Logic)
    : TBaseBoxForm(Prompts, Parent),
      FLogic(Logic),
      FLabelCardNo(new QLabel(BKPanel())),
      FEditCardNo(new QLineEdit(BKPanel())),
      FLabelUserCode(new QLabel(BKPanel())),
      FCBUserCode(new QComboBox(BKPanel())),
      FScanTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TAccessCardInputForm"));
    FLabelCardNo->setObjectName(QStringLiteral("Label_CardNo"));
    FEditCardNo->setObjectName(QStringLiteral("Edit_CardNo"));
    FLabelUserCode->setObjectName(QStringLiteral("Label_UserCode"));
    FCBUserCode->setObjectName(QStringLiteral("CB_UserCode"));
    FScanTimer->setObjectName(QStringLiteral("ScanTimer"));
    FScanTimer->setInterval(ScanInterval);
    FLabelCardNo->setBuddy(FEditCardNo);
    FLabelUserCode->setBuddy(FCBUserCode);
    // Typed input stops at 20 characters, and QLineEdit also cuts text set by ShowScannedCard to
    // that length.
    FEditCardNo->setMaxLength(20);
    FCBUserCode->addItems(UserCodeItems());
    // Preselects the logic's UserCode; when it is not among the items, findText gives -1 and the
    // first item is taken instead.
    const int at = FCBUserCode->findText(FLogic.UserCode);
    FCBUserCode->setCurrentIndex(at >= 0 ? at : 0);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(FLabelCardNo, 0, 0);
    grid->addWidget(FEditCardNo, 0, 1);
    grid->addWidget(FLabelUserCode, 1, 0);
    grid->addWidget(FCBUserCode, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    ContentLayout()->addLayout(grid);
    ContentLayout()->addStretch(1);
    setMinimumWidth(340);

    // Leaving the field lets the logic rewrite the number; the text is written back only when it
    // differs, so an unchanged field gets no setText.
    connect(FEditCardNo, &QLineEdit::editingFinished, this, [this] {
        const QString shown = FLogic.Edit_CardNoExit(FEditCardNo->text());
        if (shown != FEditCardNo->text())
            FEditCardNo->setText(shown);
    });
    connect(FScanTimer, &QTimer::timeout, this, [this] { ScanTimerTimer(); });
    FLogic.AttachDialog(this);
    FEditCardNo->setFocus();
    ApplyLanguage();
}

TAccessCardInputForm::~TAccessCardInputForm()
{
    FScanTimer->stop();
    FLogic.AttachDialog(nullptr);
}

void TAccessCardInputForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    FLabelCardNo->setText(Txt::Label_CardNo);
    FLabelUserCode->setText(Txt::Label_UserCode);
    FEditCardNo->setAccessibleName(AccessibleCaption(Txt::Label_CardNo));
    FCBUserCode->setAccessibleName(AccessibleCaption(Txt::Label_UserCode));
    setWindowTitle(Txt::Title_InputCard);
}

bool TAccessCardInputForm::event(QEvent *Event)
{
    // The base handles the event first, and the activation work runs after it.
    const bool handled = TBaseBoxForm::event(Event);
    // A platform that does not activate a new window still shows it.
    if (Event->type() == QEvent::WindowActivate)
        FormActivate();
    else if (Event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return handled;
}

void TAccessCardInputForm::FormActivate()
{
    // Activation comes back when a message box of OK's or of the scan arm
    // closes; by then OK has decided about the timer itself.
    if (FInActivate || !isVisible())
        return;
    FInActivate = true;
    // The guard clears FInActivate when the scope ends, including when it is left by an exception.
    const auto done = qScopeGuard([this] { FInActivate = false; });
    Run([this] { FLogic.FormActivate(); });
}

void TAccessCardInputForm::ScanTimerTimer()
{
    // Not under a message box of this dialog's own.
    if (QApplication::activeModalWidget() != this)
        return;
    Run([this] { FLogic.ScanTimerTimer(); });
}

void TAccessCardInputForm::Btn_OKClick()
{
    // Set for all of OK's work, so an activation that arrives while OK is running returns early
    // from FormActivate.
    FInActivate = true;
    const auto done = qScopeGuard([this] { FInActivate = false; });
    // Pressing OK leaves the field, also by the Enter key.
    const QString shown = FLogic.Edit_CardNoExit(FEditCardNo->text());
    if (shown != FEditCardNo->text())
        FEditCardNo->setText(shown);
    // The logic receives the text as rewritten above and the chosen user code; only a true result
    // closes the dialog.
    if (FLogic.Btn_OKClick(FEditCardNo->text(), FCBUserCode->currentText()))
        accept();
}

void TAccessCardInputForm::SetScanTimer(bool On)
{
    if (On)
        FScanTimer->start();
    else
        FScanTimer->stop();
}

void TAccessCardInputForm::ShowScannedCard(TMCardField Field, const QString &CardNo)
{
    (void)Field;
    // Field is not used: this dialog has one card field, so the number always goes to Edit_CardNo,
    // which also takes the focus.
    FEditCardNo->setText(CardNo);
    FEditCardNo->setFocus();
}

void TAccessCardInputForm::FocusField(TMCardField Field)
{
    (void)Field;
    FEditCardNo->setFocus();
}
