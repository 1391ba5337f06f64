#pragma once

class TMySimpleADODataset;

// Online check and diagnose results, one row per address.
void DeclareDebugTable(TMySimpleADODataset &Query_Debug);
// The data sets the two printed reports are filled from.
void DeclareOnlineReportTable(TMySimpleADODataset &RepData_Online);
void DeclareDiagnoseReportTable(TMySimpleADODataset &RepData_Diagnose);
