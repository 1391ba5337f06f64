#pragma once

class TMySimpleADODataset;

// The cards shown by the card view dialog, each with its selection tick.
void DeclareCardViewTable(TMySimpleADODataset &Query_Access);
