#pragma once

class TMySimpleADODataset;

// The 32-row join of the name list and the call table by monitor address.
void DeclareRoomTable(TMySimpleADODataset &Query_RoomTable);
