/*
 * Backs a dialog that lists cards in a grid, with a tick column that shows only in Delete mode.
 * DeclareCardViewTable defines read-only user code and card number fields and a Selected flag; the
 * constructor captions them, and SetCardList rebuilds the rows from a TCardList with every tick
 * cleared. DeleteSelected walks the rows from last to first, sending one 0xC3 delete for each
 * ticked card before removing its row. A failed delete therefore aborts with that card's row, and
 * every row before it, still present.
 */
#include "workspace/card_view.h"

#include <QScopeGuard>

#include "common/my_simple_dataset.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "workspace/card_ops.h"
#include "workspace/table_fields.h"

namespace {
// The time-out handed to ExecuteCardWrite for each single-card 0xC3 delete.
constexpr int DeleteTimeOut = 2000;
}

void DeclareCardViewTable(TMySimpleADODataset &Query_Access)
{
    Query_Access.SetName(QStringLiteral("Query_Access"));
    // Only the tick can be changed in the dialog's grid.
    Query_Access.AddField(AccessField::UserCode, ftString, 10, QStringLiteral("User Code")).ReadOnly = true;
    TField &cardNo = Query_Access.AddField(AccessField::CardNo, ftString, 20, QStringLiteral("Card No."));
    cardNo.Required = true;
    cardNo.ReadOnly = true;
    Query_Access.AddField(AccessField::Selected, ftBoolean);
}

TCardViewLogic::TCardViewLogic(TWorkspaceContext &Context, TCardOperations &Cards, TCardViewMode Mode,
                               const QString &MCard_Add, const QString &MCard_Del)
    : FContext(Context), FCards(Cards), FMode(Mode), FMCard_Add(MCard_Add), FMCard_Del(MCard_Del)
{
    DeclareCardViewTable(Query_Access);
    Query_Access.FieldByName(AccessField::Selected).SetDisplayLabel(Txt::Field_Selected);
    Query_Access.FieldByName(AccessField::CardNo).SetDisplayLabel(Txt::Field_CardNo);
    Query_Access.FieldByName(AccessField::UserCode).SetDisplayLabel(Txt::Field_UserCode);
    Query_Access.CreateDataSet();
    SetDeleted(Mode == TCardViewMode::Delete);
}

void TCardViewLogic::SetCardList(const TCardList &Cards)
{
    FCardList = Cards;
    // Closing and creating the dataset again empties the table before the new rows are inserted.
    if (Query_Access.Active())
        Query_Access.Close();
    Query_Access.CreateDataSet();
    {
        // Grid updates are held off while the rows are inserted, until the end of this block.
        const TControlsDisabled frozen(Query_Access);
        TField &cardNo = Query_Access.FieldByName(AccessField::CardNo);
        TField &userCode = Query_Access.FieldByName(AccessField::UserCode);
        TField &selected = Query_Access.FieldByName(AccessField::Selected);
        for (const TCardItem &card : FCardList) {
            Query_Access.Insert();
            cardNo.SetAsString(card.FCardNo);
            userCode.SetAsString(card.FUserCode);
            selected.SetAsBoolean(false);
            Query_Access.Post();
        }
    }
    Query_Access.First();
}

void TCardViewLogic::SetDeleted(bool Deleted)
{
    FDeleted = Deleted;
    // The tick column is visible only while FDeleted is true.
    Query_Access.FieldByName(AccessField::Selected).SetVisible(Deleted);
}

void TCardViewLogic::SetSelected(int Row, bool Selected)
{
    // Moves the current row to Row, so callers return to a known row afterwards, as SetAllSelected
    // does with First.
    Query_Access.MoveTo(Row);
    Query_Access.Edit();
    Query_Access.FieldByName(AccessField::Selected).SetAsBoolean(Selected);
    Query_Access.Post();
}

bool TCardViewLogic::Selected(int Row) const
{
    return Query_Access.ViewValue(Row, Query_Access.FieldByName(AccessField::Selected).Index()).toBool();
}

void TCardViewLogic::SetAllSelected(bool Selected)
{
    {
        const TControlsDisabled frozen(Query_Access);
        // Each row is edited and posted in turn, with the grid frozen until the loop ends.
        for (int row = 0; row < Query_Access.RecordCount(); ++row)
            SetSelected(row, Selected);
    }
    Query_Access.First();
}

void TCardViewLogic::Btn_SelAllClick()
{
    SetAllSelected(true);
}

void TCardViewLogic::Btn_UnSelAllClick()
{
    SetAllSelected(false);
}

void TCardViewLogic::Btn_DeleteClick()
{
    if (!FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmDeleteCards))
        return;
    DeleteSelected();
}

void TCardViewLogic::DeleteSelected()
{
    // Runs even when a delete aborts, returning to the first row unless the table is still
    // mid-edit.
    const auto backToFirst = qScopeGuard([this] {
        if (Query_Access.State() == dsBrowse)
            Query_Access.First();
    });

    TField &cardNo = Query_Access.FieldByName(AccessField::CardNo);
    TField &selected = Query_Access.FieldByName(AccessField::Selected);
    int ticked = 0;
    // The ticked rows are counted first, to set the progress maximum; with none ticked, no maximum
    // is set and the loop removes nothing.
    for (int row = 0; row < Query_Access.RecordCount(); ++row)
        ticked += Selected(row) ? 1 : 0;
    int removed = 0;
    {
        const TDeviceOperation operation(FContext);
        const TProgressScope progress(FContext.Prompts);
        if (ticked > 0) {
            FContext.Prompts.SetProgressMax(ticked);
            FContext.Prompts.StepProgress(0);
            FContext.Prompts.SetStatusText(Txt::APP_Downloading);
        }
        // Walks upward from the last row. A deleted row is not followed by Prior, so the row the
        // cursor lands on is checked next; Bof or an empty table ends the loop.
        Query_Access.Last();
        while (!Query_Access.IsEmpty() && !Query_Access.Bof()) {
            if (selected.AsBoolean()) {
                DeleteCardFromDevice(cardNo.AsString());
                Query_Access.Delete();
                FContext.Prompts.StepProgress(++removed);
            } else {
                Query_Access.Prior();
            }
        }
    }
    // removed counts only the rows whose card the door station acknowledged as deleted.
    FContext.Prompts.ShowInfo(removed > 0 ? Txt::APP_DeleteComplete : Txt::APP_NoSelectedCard);
}

void TCardViewLogic::DeleteCardFromDevice(const QString &CardNo)
{
    // Removing the row of a card that was never deleted would tell the user
    // it is gone from the door station.
    FCards.CheckDeviceLinked();
    TDeviceCmd_C3_S cmd;
    cmd.AddCard(CardNo);
    // An acknowledgement other than "1" aborts here, before the caller's Delete, so the row stays.
    FCards.ExecuteCardWrite(cmd, DeleteTimeOut);
}
