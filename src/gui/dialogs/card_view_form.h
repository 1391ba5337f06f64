#pragma once

#include "gui/dialogs/base_form.h"
#include "workspace/card_view.h"

class QLabel;
class QPushButton;
class QTableView;
class TDatasetTableModel;

// TCardViewForm, the card view dialog: the cards read from the door station
// or a file with the two master cards. When it deletes, cards are ticked
// and deleted from the door station; otherwise its one button, "Close",
// stands where Cancel was, except in a restore, which OK confirms.
class TCardViewForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TCardViewForm(TPrompts &Prompts, QWidget *Parent, TCardViewLogic &Logic);

    void ApplyLanguage() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    TCardViewLogic &FLogic;
    QLabel *FLabelMasterCardAdd;
    QLabel *FLabelMCardAdd;
    QLabel *FLabelMasterCardDelete;
    QLabel *FLabelMCardDel;
    QTableView *FGridAccess;
    TDatasetTableModel *FModel;
    QLabel *FLabelTotalCardCount;
    QLabel *FLabelCardCount;
    QPushButton *FBtnDelete;
    QPushButton *FBtnSelAll;
    QPushButton *FBtnUnSelAll;
};
