/*
 * Shows the cards in the logic's Query_Access dataset in a table, with the two master cards above
 * it and the card count below it. The table reads the dataset through a TDatasetTableModel limited
 * to the Selected, CardNo and UserCode columns. The master cards and the count are set once, in
 * the constructor. The logic decides the layout: Deleted shows the select and delete buttons,
 * which forward to the logic, and OkIsClose hides Cancel and renames OK to Close. Column captions
 * are set on the dataset's fields in ApplyLanguage.
 */
#include "gui/dialogs/card_view_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "common/dataset_model.h"
#include "gui/widgets/page_widgets.h"
#include "l10n/language_str.h"
#include "workspace/table_fields.h"

TCardViewForm::TCardViewForm(TPrompts &Prompts, QWidget *Parent, TCardViewLogic &Logic)
    : TBaseBoxForm(Prompts, Parent),
      FLogic(Logic),
      FLabelMasterCardAdd(new QLabel(BKPanel())),
      FLabelMCardAdd(new QLabel(BKPanel())),
      FLabelMasterCardDelete(new QLabel(BKPanel())),
      FLabelMCardDel(new QLabel(BKPanel())),
      FGridAccess(new QTableView(BKPanel())),
      FModel(new TDatasetTableModel(Logic.Query_Access, Prompts, this)),
      FLabelTotalCardCount(new QLabel(BKPanel())),
      FLabelCardCount(new QLabel(BKPanel())),
      FBtnDelete(new QPushButton(BKPanel())),
      FBtnSelAll(new QPushButton(BKPanel())),
      FBtnUnSelAll(new QPushButton(BKPanel()))
{
    setObjectName(QStringLiteral("TCardViewForm"));
    FLabelMasterCardAdd->setObjectName(QStringLiteral("Label_MasterCard_Add"));
    FLabelMCardAdd->setObjectName(QStringLiteral("Label_MCardAdd"));
    FLabelMasterCardDelete->setObjectName(QStringLiteral("Label_MasterCard_Delete"));
    FLabelMCardDel->setObjectName(QStringLiteral("Label_MCardDel"));
    FGridAccess->setObjectName(QStringLiteral("Grid_Access"));
    FLabelTotalCardCount->setObjectName(QStringLiteral("Label_TotalCardCount"));
    FLabelCardCount->setObjectName(QStringLiteral("Label_CardCount"));
    FBtnDelete->setObjectName(QStringLiteral("Btn_Delete"));
    FBtnSelAll->setObjectName(QStringLiteral("Btn_SelAll"));
    FBtnUnSelAll->setObjectName(QStringLiteral("Btn_UnSelAll"));
    ShowsValue(FLabelMCardAdd, FLabelMasterCardAdd);
    ShowsValue(FLabelMCardDel, FLabelMasterCardDelete);
    ShowsValue(FLabelCardCount, FLabelTotalCardCount);
    // The three value labels are bold, unlike their captions, and their text can be selected with
    // the mouse.
    for (QLabel *value : {FLabelMCardAdd, FLabelMCardDel, FLabelCardCount}) {
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
    }

    TMySimpleADODataset &table = FLogic.Query_Access;
    table.FieldByName(AccessField::CardNo).Alignment = Qt::AlignCenter;
    table.FieldByName(AccessField::UserCode).Alignment = Qt::AlignCenter;
    FModel->SetColumnFields({AccessField::Selected, AccessField::CardNo, AccessField::UserCode});
    FGridAccess->setModel(FModel);
    // The table cannot be edited in place and selects one whole row at a time.
    FGridAccess->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGridAccess->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGridAccess->setSelectionMode(QAbstractItemView::SingleSelection);
    FGridAccess->setAlternatingRowColors(true);
    FGridAccess->setWordWrap(false);
    FGridAccess->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus 8 pixels; for example, a 16-pixel
    // font gives rows 24 pixels high.
    FGridAccess->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    FGridAccess->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FGridAccess->horizontalHeader()->setHighlightSections(false);
    // Columns share the width, except the Selected column, which fits its contents; ColumnOfField
    // gives a negative value when that field is not among the columns, and then this step is
    // skipped.
    if (const int tick = FModel->ColumnOfField(AccessField::Selected); tick >= 0)
        FGridAccess->horizontalHeader()->setSectionResizeMode(tick, QHeaderView::ResizeToContents);

    // Values are taken from the logic once, when the dialog is built.
    SetValue(FLabelMCardAdd, FLogic.MCard_Add());
    SetValue(FLabelMCardDel, FLogic.MCard_Del());
    SetValue(FLabelCardCount, QString::number(FLogic.CardCount()));

    auto *masters = new QGridLayout;
    masters->setHorizontalSpacing(10);
    masters->addWidget(FLabelMasterCardAdd, 0, 0);
    masters->addWidget(FLabelMCardAdd, 0, 1);
    masters->addWidget(FLabelMasterCardDelete, 1, 0);
    masters->addWidget(FLabelMCardDel, 1, 1);
    masters->setColumnStretch(1, 1);
    auto *tools = new QHBoxLayout;
    tools->addWidget(FBtnSelAll);
    tools->addWidget(FBtnUnSelAll);
    tools->addStretch(1);
    tools->addWidget(FBtnDelete);
    auto *count = new QHBoxLayout;
    count->addWidget(FLabelTotalCardCount);
    count->addWidget(FLabelCardCount);
    count->addStretch(1);
    ContentLayout()->setSpacing(8);
    ContentLayout()->addLayout(masters);
    ContentLayout()->addLayout(tools);
    ContentLayout()->addWidget(FGridAccess, 1);
    ContentLayout()->addLayout(count);

    // When the dialog does not delete, the select and delete buttons are hidden and only the list
    // remains.
    const bool deletes = FLogic.Deleted();
    for (QPushButton *b : {FBtnDelete, FBtnSelAll, FBtnUnSelAll})
        b->setVisible(deletes);
    // One button, "Close", where Cancel was.
    Btn_Cancel()->setVisible(!FLogic.OkIsClose());

    connect(FBtnDelete, &QPushButton::clicked, this, [this] { Run([this] { FLogic.Btn_DeleteClick(); }); });
    connect(FBtnSelAll, &QPushButton::clicked, this, [this] { Run([this] { FLogic.Btn_SelAllClick(); }); });
    connect(FBtnUnSelAll, &QPushButton::clicked, this, [this] { Run([this] { FLogic.Btn_UnSelAllClick(); }); });
    // The starting size is 480 by 520, and the table takes the spare height through its stretch
    // factor of 1.
    resize(480, 520);
    ApplyLanguage();
}

void TCardViewForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    // Runs after the base has set OK's usual caption, so Close replaces it whenever OK is the
    // dialog's only button.
    if (FLogic.OkIsClose())
        Btn_OK()->setText(Txt::APP_Close);
    FLabelMasterCardAdd->setText(Txt::Label_MasterCard_Add);
    FLabelMasterCardDelete->setText(Txt::Label_MasterCard_Delete);
    FLabelTotalCardCount->setText(Txt::Label_TotalCardCount);
    FGridAccess->setAccessibleName(Txt::Title_CardView);
    FBtnDelete->setText(Txt::Btn_Delete);
    FBtnSelAll->setText(Txt::Btn_SelAll);
    FBtnUnSelAll->setText(Txt::Btn_UnSelAll);
    // Column captions live on the dataset's fields, so they are set again here on each change of
    // language.
    TMySimpleADODataset &table = FLogic.Query_Access;
    table.FieldByName(AccessField::UserCode).SetDisplayLabel(Txt::Field_UserCode);
    table.FieldByName(AccessField::CardNo).SetDisplayLabel(Txt::Field_CardNo);
    table.FieldByName(AccessField::Selected).SetDisplayLabel(Txt::Field_Selected);
    setWindowTitle(Txt::Title_CardView);
}

void TCardViewForm::showEvent(QShowEvent *Event)
{
    TBaseBoxForm::showEvent(Event);
    // Brings the dialog to the front each time it is shown.
    activateWindow();
}
