/*
 * Builds the card-operation sub-page from a fixed table of seven rows, each a button with a
 * wrapped description beside it. Every click goes through Run to the matching step on the shared
 * TDeviceCardPage. The page then registers itself with that object as its view, so the core can
 * call back into ShowCardView, RunCardInputDialog and RunMasterCardDialog. Each of those builds a
 * modal dialog on the stack for one showing. ApplyLanguage refills the captions from the Txt
 * pointers kept for each row.
 */
#include "gui/pages/page_device_card.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialogs/card_input_form.h"
#include "gui/dialogs/card_view_form.h"
#include "gui/dialogs/mcard_setting_form.h"
#include "gui/widgets/page_widgets.h"
#include "l10n/language_str.h"
#include "workspace/device_card_page.h"

namespace {

// The buttons in the order shown, each with its description and the step
// it starts.
struct TDeviceButton {
    const char *Name;
    const char *DescriptionName;
    // Pointers to the Txt strings rather than copies, so each later dereference reads whatever
    // text the current language has put there.
    const QString *Caption;
    const QString *Text;
    // The step to run on the page object, as a plain function pointer made by Click below.
    void (*Click)(TDeviceCardPage &);
};

// A plain function per step: a lambda holding a pointer to a member trips
// AddressSanitizer's stack checks in the handler wrapper.
template <void (TDeviceCardPage::*Step)()>
void Click(TDeviceCardPage &Page)
{
    (Page.*Step)();
}

// Entry i becomes FButtons[i] and grid row i, so the order here is the order on screen. The
// static_assert in the constructor requires exactly as many entries as FButtons holds.
const TDeviceButton DeviceButtons[] = {
    {"Btn_BackupAccess", "Label_FBackupToFile", &Txt::Btn_BackupAccess, &Txt::Label_FBackupToFile,
     &Click<&TDeviceCardPage::Btn_BackupAccessClick>},
    {"Btn_RestoreAccess", "Label_FRestoreFromFile", &Txt::Btn_RestoreAccess, &Txt::Label_FRestoreFromFile,
     &Click<&TDeviceCardPage::Btn_RestoreAccessClick>},
    {"Btn_AddAccess", "Label_FAddCard", &Txt::Btn_AddAccess, &Txt::Label_FAddCard, &Click<&TDeviceCardPage::Btn_AddAccessClick>},
    {"Btn_DeleteAccess", "Label_FDeleteCard", &Txt::Btn_DeleteAccess, &Txt::Label_FDeleteCard,
     &Click<&TDeviceCardPage::Btn_DeleteAccessClick>},
    {"Btn_ViewCard", "Label_FViewCard", &Txt::Btn_ViewCard, &Txt::Label_FViewCard, &Click<&TDeviceCardPage::Btn_ViewCardClick>},
    {"Btn_ClearCard", "Label_ClearCard", &Txt::Btn_ClearCard, &Txt::Label_ClearCard,
     &Click<&TDeviceCardPage::Btn_ClearCardClick>},
    {"Btn_SettingManangerCard", "Label_FSetMasterCard", &Txt::Btn_SettingManangerCard, &Txt::Label_FSetMasterCard,
     &Click<&TDeviceCardPage::Btn_SettingManangerCardClick>},
};

} // namespace

TPageDeviceCard::TPageDeviceCard(TDeviceWorkspace &Workspace, TDeviceCardPage &Page)
    : TWorkPageWidget(Workspace), FPage(Page)
{
    setObjectName(QStringLiteral("AccessPager_Device"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    static_assert(std::size(DeviceButtons) == std::tuple_size_v<decltype(FButtons)>);
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        const TDeviceButton &b = DeviceButtons[i];
        TButtonRow &row = FButtons[i];
        // The row keeps the caption and text pointers so ApplyLanguage can refill both widgets
        // later without going back to this table.
        row = {Named<QPushButton>(this, b.Name), Named<QLabel>(this, b.DescriptionName), b.Caption, b.Text};
        row.Button->setMinimumWidth(200);
        row.Button->setMinimumHeight(30);
        row.Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row.Description->setWordWrap(true);
        grid->addWidget(row.Button, int(i), 0);
        grid->addWidget(row.Description, int(i), 1);
        // Only the function pointer is captured, not the table row; FPage is read when the click
        // happens.
        const auto click = b.Click;
        connect(row.Button, &QPushButton::clicked, this, [this, click] { Run([this, click] { click(FPage); }); });
    }
    // Only the description column stretches, so extra width goes to the text.
    grid->setColumnStretch(1, 1);

    FLabelFAccessOperationNote = NamedLabel(this, "Label_FAccessOperationNote");
    FLabelFAccessOperationNote->setWordWrap(true);
    FLabelFAccessOperationNote->setStyleSheet(WarningStyle(true));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(16);
    layout->addLayout(grid);
    // The stretch pushes the operation note to the bottom of the page, below the button grid.
    layout->addStretch(1);
    layout->addWidget(FLabelFAccessOperationNote);

    // Registering last means the core reaches this view only after all its widgets exist.
    Page.SetView(*this);
}

void TPageDeviceCard::ApplyLanguage()
{
    for (const TButtonRow &row : FButtons) {
        row.Button->setText(*row.Caption);
        row.Description->setText(*row.Text);
    }
    FLabelFAccessOperationNote->setText(Txt::Label_FAccessOperationNote);
}

bool TPageDeviceCard::ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic)
{
    (void)Mode;
    // Raises the top-level window first so the modal card view comes up in front of it; the form
    // is the same for every Mode.
    window()->activateWindow();
    TCardViewForm dialog(Prompts(), window(), Logic);
    // True only when the dialog is accepted; rejecting or closing it gives false.
    return dialog.exec() == QDialog::Accepted;
}

bool TPageDeviceCard::RunCardInputDialog(TCardInputLogic &Logic)
{
    TAccessCardInputForm dialog(Prompts(), window(), Logic);
    return dialog.exec() == QDialog::Accepted;
}

void TPageDeviceCard::RunMasterCardDialog(TMasterCardLogic &Logic)
{
    TMCardSettingForm dialog(Prompts(), window(), Logic);
    // Unlike the two dialogs above, the result of exec is discarded.
    dialog.exec();
}
