#pragma once

#include "common/my_simple_dataset.h"
#include "workspace/workspace_context.h"

// Online check and diagnose results, one row per address.
void DeclareDebugTable(TMySimpleADODataset &Query_Debug);
// The data sets the two printed reports are filled from.
void DeclareOnlineReportTable(TMySimpleADODataset &RepData_Online);
void DeclareDiagnoseReportTable(TMySimpleADODataset &RepData_Diagnose);

// The Debug page: online check and diagnose over an address range.
class TDebugPage {
public:
    explicit TDebugPage(TWorkspaceContext &Context);

    TMySimpleADODataset Query_Debug {QStringLiteral("Query_Debug")};
    TMySimpleADODataset RepData_Online {QStringLiteral("RepData_Online")};
    TMySimpleADODataset RepData_Diagnose {QStringLiteral("RepData_Diagnose")};

private:
    TWorkspaceContext &FContext;
};
