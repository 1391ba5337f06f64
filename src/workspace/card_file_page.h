#pragma once

class TMySimpleADODataset;

// The card list of the File Operation sub-page, in the order cards were added.
void DeclareAccessTable(TMySimpleADODataset &Query_Access);
