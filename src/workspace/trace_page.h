#pragma once

#include "common/my_simple_dataset.h"
#include "workspace/workspace_context.h"

// One row per bus transfer the door station reported while tracing.
void DeclareTraceTable(TMySimpleADODataset &Query_Trace);

// The Trace page: bus traffic the door station reports while tracing.
class TTracePage {
public:
    explicit TTracePage(TWorkspaceContext &Context);

    TMySimpleADODataset Query_Trace {QStringLiteral("Query_Trace")};

    // Stop Trace is enabled (a trace runs, or its stop failed).
    bool StopTraceEnabled() const { return FStopTraceEnabled; }
    void Btn_StopTraceClick();

private:
    TWorkspaceContext &FContext;
    bool FStopTraceEnabled = false;
};
