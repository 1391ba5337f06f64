#include "workspace/trace_page.h"

#include "common/my_simple_dataset.h"

void DeclareTraceTable(TMySimpleADODataset &Query_Trace)
{
    Query_Trace.SetName(QStringLiteral("Query_Trace"));
    Query_Trace.AddField(QStringLiteral("No"), ftInteger, 0, QStringLiteral("No."));
    Query_Trace.AddField(QStringLiteral("TraceTime"), ftTime, 0, QStringLiteral("Time"));
    Query_Trace.AddField(QStringLiteral("TransSucc"), ftString, 20, QStringLiteral("Transfer Statu"));
    Query_Trace.AddField(QStringLiteral("SrcAddr"), ftString, 4, QStringLiteral("Source Address"));
    Query_Trace.AddField(QStringLiteral("DestAddr"), ftString, 4, QStringLiteral("Destination Address"));
    Query_Trace.AddField(QStringLiteral("TransCode"), ftString, 4, QStringLiteral("Command Code"));
    Query_Trace.AddField(QStringLiteral("TransData"), ftString, 400, QStringLiteral("Command Data"));
}
