#include "workspace/card_view.h"

#include "common/my_simple_dataset.h"

void DeclareCardViewTable(TMySimpleADODataset &Query_Access)
{
    Query_Access.SetName(QStringLiteral("Query_Access"));
    // Only the tick can be changed in the dialog's grid.
    Query_Access.AddField(QStringLiteral("UserCode"), ftString, 10, QStringLiteral("User Code")).ReadOnly = true;
    TField &cardNo = Query_Access.AddField(QStringLiteral("CardNo"), ftString, 20, QStringLiteral("Card No."));
    cardNo.Required = true;
    cardNo.ReadOnly = true;
    Query_Access.AddField(QStringLiteral("Selected"), ftBoolean);
}
