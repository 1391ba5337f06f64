/*
 * Builds the master card dialog on top of a TMasterCardLogic. The constructor fills both fields
 * from the logic, lays them out and registers the window with the logic through AttachDialog; the
 * destructor stops the scan timer and undoes that registration. The logic drives the window back
 * through the TCardDialogView calls, naming fields by TMCardField, which Edit maps to the two line
 * edits. Activation, showing and each scan tick hand work to the logic under Run, and OK passes
 * both texts to the logic and closes only when it agrees.
 */
#include "gui/mcard_setting_form.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

#include "gui/card_controls.h"
#include "l10n/language_str.h"

namespace {
// Milliseconds between scan ticks while the logic keeps the timer on.
constexpr int ScanInterval = 200;
}

TMCardSettingForm::TMCardSettingForm(TPrompts &Prompts, QWidget *Parent, TMasterCardLogic &Logic)
    : TBaseBoxForm(Prompts, Parent),
      FLogic(Logic),
      FLabelMCardAdd(new QLabel(BKPanel())),
      FEditCardAdd(new QLineEdit(BKPanel())),
      FLabelMCardDelete(new QLabel(BKPanel())),
      FEditCardDel(new QLineEdit(BKPanel())),
      FScanTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TMCardSettingForm"));
    FLabelMCardAdd->setObjectName(QStringLiteral("Label_MCardAdd"));
    FEditCardAdd->setObjectName(QStringLiteral("Edit_CardAdd"));
    FLabelMCardDelete->setObjectName(QStringLiteral("Label_MCardDelete"));
    FEditCardDel->setObjectName(QStringLiteral("Edit_CardDel"));
    FScanTimer->setObjectName(QStringLiteral("ScanTimer"));
    // Only the interval is set here; the timer runs only after the logic calls SetScanTimer(true).
    FScanTimer->setInterval(ScanInterval);
    FLabelMCardAdd->setBuddy(FEditCardAdd);
    FLabelMCardDelete->setBuddy(FEditCardDel);
    // Both master card numbers are capped at 20 characters, the same cap as the card number boxes
    // on the Access page.
    for (QLineEdit *edit : {FEditCardAdd, FEditCardDel})
        edit->setMaxLength(20);
    FEditCardAdd->setText(FLogic.MCard_Add());
    FEditCardDel->setText(FLogic.MCard_Del());

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(FLabelMCardAdd, 0, 0);
    grid->addWidget(FEditCardAdd, 0, 1);
    grid->addWidget(FLabelMCardDelete, 1, 0);
    grid->addWidget(FEditCardDel, 1, 1);
    grid->setColumnStretch(1, 1);
    ContentLayout()->addLayout(grid);
    ContentLayout()->addStretch(1);
    setMinimumWidth(360);

    connect(FScanTimer, &QTimer::timeout, this, [this] { ScanTimerTimer(); });
    // Registered only after every field exists, so any call back from the logic finds the edits;
    // the destructor hands nullptr back before the window goes.
    FLogic.AttachDialog(this);
    // The add field starts with the focus, so a scan that arrives before the user clicks anywhere
    // is reported for CardAdd.
    FEditCardAdd->setFocus();
    ApplyLanguage();
}

TMCardSettingForm::~TMCardSettingForm()
{
    FScanTimer->stop();
    FLogic.AttachDialog(nullptr);
}

void TMCardSettingForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    FLabelMCardAdd->setText(Txt::Label_MCardAdd);
    FLabelMCardDelete->setText(Txt::Label_MCardDelete);
    FEditCardAdd->setAccessibleName(AccessibleCaption(Txt::Label_MCardAdd));
    FEditCardDel->setAccessibleName(AccessibleCaption(Txt::Label_MCardDelete));
    setWindowTitle(Txt::Title_MCardSetting);
}

bool TMCardSettingForm::event(QEvent *Event)
{
    // The base class sees every event first, and its result is what this method returns.
    const bool handled = TBaseBoxForm::event(Event);
    // A platform that does not activate a new window still shows it.
    if (Event->type() == QEvent::WindowActivate)
        FormActivate();
    else if (Event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return handled;
}

void TMCardSettingForm::FormActivate()
{
    // FInActivate turns away a nested call, such as an activation that arrives while the logic's
    // own work is still running; a hidden window does nothing.
    if (FInActivate || !isVisible())
        return;
    FInActivate = true;
    // The guard clears the flag on every way out of this method, returns and exceptions alike.
    const auto done = qScopeGuard([this] { FInActivate = false; });
    Run([this] { FLogic.FormActivate(); });
}

TMCardField TMCardSettingForm::FocusedField() const
{
    // The field that had the focus last in this window, also while a
    // message box or another window is in front.
    const QWidget *focused = focusWidget();
    if (focused == FEditCardAdd)
        return TMCardField::CardAdd;
    if (focused == FEditCardDel)
        return TMCardField::CardDel;
    // Focus on anything else in the dialog, such as a button, gives None.
    return TMCardField::None;
}

void TMCardSettingForm::ScanTimerTimer()
{
    // Ticks count only while this dialog is the topmost modal widget: a message box opened over it
    // becomes the active modal widget, so scanning pauses until it closes.
    if (QApplication::activeModalWidget() != this)
        return;
    Run([this] { FLogic.ScanTimerTimer(FocusedField()); });
}

void TMCardSettingForm::Btn_OKClick()
{
    // Setting FInActivate here keeps FormActivate from running in the middle of the OK check, for
    // example when a message box from the logic closes and the dialog is activated again.
    FInActivate = true;
    const auto done = qScopeGuard([this] { FInActivate = false; });
    // When the logic refuses, the dialog stays open with the typed numbers as they are.
    if (FLogic.Btn_OKClick(FEditCardAdd->text(), FEditCardDel->text()))
        accept();
}

QLineEdit *TMCardSettingForm::Edit(TMCardField Field) const
{
    switch (Field) {
    case TMCardField::CardAdd:
        return FEditCardAdd;
    case TMCardField::CardDel:
        return FEditCardDel;
    default:
        // None, or any other value, gives nullptr, and ShowScannedCard and FocusField then do
        // nothing.
        return nullptr;
    }
}

void TMCardSettingForm::SetScanTimer(bool On)
{
    if (On)
        FScanTimer->start();
    else
        FScanTimer->stop();
}

void TMCardSettingForm::ShowScannedCard(TMCardField Field, const QString &CardNo)
{
    if (QLineEdit *edit = Edit(Field)) {
        // The card number is written first and the field then takes the focus, so FocusedField
        // reports that same field on the next tick.
        edit->setText(CardNo);
        edit->setFocus();
    }
}

void TMCardSettingForm::FocusField(TMCardField Field)
{
    if (QLineEdit *edit = Edit(Field))
        edit->setFocus();
}
