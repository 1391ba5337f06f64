#include "workspace/debug_page.h"

#include "common/my_simple_dataset.h"

void DeclareDebugTable(TMySimpleADODataset &Query_Debug)
{
    Query_Debug.SetName(QStringLiteral("Query_Debug"));
    Query_Debug.AddField(QStringLiteral("Address"), ftString, 2, QStringLiteral("User Code"));
    Query_Debug.AddField(QStringLiteral("RoomNo"), ftString, 10, QStringLiteral("Room No."));
    Query_Debug.AddField(QStringLiteral("Name"), ftString, 20);
    Query_Debug.AddField(QStringLiteral("FDDip"), ftString, 10, QStringLiteral("Dip"));
    Query_Debug.AddField(QStringLiteral("WorkVoltage"), ftFloat, 0, QStringLiteral("Working Voltage"));
    Query_Debug.AddField(QStringLiteral("StandbyVoltage"), ftFloat, 0, QStringLiteral("Standby Voltage"));
    Query_Debug.AddField(QStringLiteral("Online"), ftInteger);
}

namespace {
void DeclareReportColumns(TMySimpleADODataset &Report)
{
    Report.AddField(QStringLiteral("Address"), ftString, 2);
    Report.AddField(QStringLiteral("RoomNo"), ftString, 10);
    Report.AddField(QStringLiteral("Name"), ftString, 20);
    Report.AddField(QStringLiteral("FDDip"), ftString, 10);
    Report.AddField(QStringLiteral("Online"), ftString, 20);
}
}

void DeclareOnlineReportTable(TMySimpleADODataset &RepData_Online)
{
    RepData_Online.SetName(QStringLiteral("RepData_Online"));
    DeclareReportColumns(RepData_Online);
    RepData_Online.AddField(QStringLiteral("DIPMap"), ftBlob);
    RepData_Online.AddField(QStringLiteral("OnlineMap"), ftBlob);
}

void DeclareDiagnoseReportTable(TMySimpleADODataset &RepData_Diagnose)
{
    RepData_Diagnose.SetName(QStringLiteral("RepData_Diagnose"));
    DeclareReportColumns(RepData_Diagnose);
    RepData_Diagnose.AddField(QStringLiteral("WorkVoltage"), ftFloat);
    RepData_Diagnose.AddField(QStringLiteral("StandbyVoltage"), ftFloat);
    RepData_Diagnose.AddField(QStringLiteral("OnlineMap"), ftBlob);
    RepData_Diagnose.AddField(QStringLiteral("DIPMap"), ftBlob);
}
