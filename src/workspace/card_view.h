#pragma once

#include <QString>

#include "common/my_simple_dataset.h"
#include "device/device_data.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

class TCardOperations;

// The cards shown by the card view dialog, each with its selection tick.
void DeclareCardViewTable(TMySimpleADODataset &Query_Access);

// What the card view dialog does, without the window: the cards handed to it
// in a table of their own, the ticks, and deleting ticked cards from the
// door station one 0xC3 at a time.
class TCardViewLogic {
public:
    TCardViewLogic(TWorkspaceContext &Context, TCardOperations &Cards, TCardViewMode Mode,
                   const QString &MCard_Add = QString(), const QString &MCard_Del = QString());

    TMySimpleADODataset Query_Access {QStringLiteral("Query_Access")};

    TCardViewMode Mode() const { return FMode; }
    // Label_MCardAdd and Label_MCardDel.
    const QString &MCard_Add() const { return FMCard_Add; }
    const QString &MCard_Del() const { return FMCard_Del; }
    // Label_CardCount: the cards handed over; deletions do not change it.
    int CardCount() const { return int(FCardList.size()); }
    const TCardList &CardList() const { return FCardList; }

    // One row per card in list order, none ticked; the first row current.
    void SetCardList(const TCardList &Cards);
    // True: Btn_Delete, Btn_SelAll, Btn_UnSelAll and the Selected column show.
    void SetDeleted(bool Deleted);
    bool Deleted() const { return FDeleted; }
    // Except in "Download", Btn_OK reads "Close" and stands where Btn_Cancel
    // was, which is hidden.
    bool OkIsClose() const { return FMode != TCardViewMode::Download; }

    // The tick box of a row, stored at once.
    void SetSelected(int Row, bool Selected);
    bool Selected(int Row) const;
    void Btn_SelAllClick();
    void Btn_UnSelAllClick();
    // Asks, then DeleteSelected.
    void Btn_DeleteClick();
    // Deletes the ticked cards from the door station, last row first; a
    // failure ends at that card, the rows removed before it stay removed.
    void DeleteSelected();
    // One 0xC3 for this card.
    void DeleteCardFromDevice(const QString &CardNo);

private:
    void SetAllSelected(bool Selected);

    TWorkspaceContext &FContext;
    TCardOperations &FCards;
    TCardViewMode FMode;
    QString FMCard_Add;
    QString FMCard_Del;
    TCardList FCardList;
    bool FDeleted = false;
};
