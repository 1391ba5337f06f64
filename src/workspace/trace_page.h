#pragma once

class TMySimpleADODataset;

// One row per bus transfer the door station reported while tracing.
void DeclareTraceTable(TMySimpleADODataset &Query_Trace);
