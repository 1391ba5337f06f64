/*
 * Builds the common dialog frame: TBaseForm lays BKPanel over the whole window with no margins,
 * and TBaseBoxForm puts a content layout above a right-aligned OK and Cancel row inside it. A
 * click on either button goes through Run, so a derived Btn_OKClick, or reject, executes inside
 * RunGuiAction with the form's prompts.
 */
#include "gui/dialogs/base_form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/gui_action.h"
#include "l10n/language_str.h"

TBaseForm::TBaseForm(TPrompts &Prompts, QWidget *Parent)
    : QDialog(Parent), FPrompts(Prompts), FBKPanel(new QWidget(this))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FBKPanel->setObjectName(QStringLiteral("BKPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBKPanel);
}

void TBaseForm::Run(const std::function<void()> &Body)
{
    RunGuiAction(FPrompts, Body);
}

TBaseBoxForm::TBaseBoxForm(TPrompts &Prompts, QWidget *Parent)
    : TBaseForm(Prompts, Parent),
      FContent(new QVBoxLayout),
      FBtnOK(new QPushButton(BKPanel())),
      FBtnCancel(new QPushButton(BKPanel()))
{
    FBtnOK->setObjectName(QStringLiteral("Btn_OK"));
    FBtnCancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // OK is the default button, so pressing Enter in the dialog presses it.
    FBtnOK->setDefault(true);
    // Room for the longer translations of OK and Cancel.
    FBtnOK->setMinimumWidth(88);
    FBtnCancel->setMinimumWidth(88);

    auto *panel = new QVBoxLayout(BKPanel());
    panel->setContentsMargins(12, 12, 12, 12);
    panel->setSpacing(12);
    panel->addLayout(FContent, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FBtnOK);
    buttons->addWidget(FBtnCancel);
    panel->addLayout(buttons);

    connect(FBtnOK, &QPushButton::clicked, this, [this] { Run([this] { Btn_OKClick(); }); });
    connect(FBtnCancel, &QPushButton::clicked, this, [this] { Run([this] { reject(); }); });
    // Qualified call: during construction only the box form's captions can be set here, and
    // derived forms set their own captions in their own constructors.
    TBaseBoxForm::ApplyLanguage();
}

void TBaseBoxForm::ApplyLanguage()
{
    TBaseForm::ApplyLanguage();
    FBtnOK->setText(Txt::Btn_OK);
    FBtnCancel->setText(Txt::Btn_Cancel);
}

void TBaseBoxForm::Btn_OKClick()
{
    accept();
}
