#include "workspace/card_file_page.h"

#include "common/my_simple_dataset.h"

void DeclareAccessTable(TMySimpleADODataset &Query_Access)
{
    Query_Access.SetName(QStringLiteral("Query_Access"));
    TField &userCode = Query_Access.AddField(QStringLiteral("UserCode"), ftString, 10, QStringLiteral("User Code"));
    userCode.Alignment = Qt::AlignCenter;
    TField &cardNo = Query_Access.AddField(QStringLiteral("CardNo"), ftString, 20, QStringLiteral("Card No."));
    cardNo.Alignment = Qt::AlignCenter;
    cardNo.Required = true;
}
