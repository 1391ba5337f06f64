#pragma once

#include <QString>
#include "common/my_simple_dataset.h"
#include "workspace/workspace_context.h"

// The card list of the File Operation sub-page, in the order cards were added.
void DeclareAccessTable(TMySimpleADODataset &Query_Access);

class TCardOperations;

// The File Operation sub-page: a card list prepared in an access-card file.
class TCardFilePage {
public:
    TCardFilePage(TWorkspaceContext &Context, TCardOperations &Cards);

    TMySimpleADODataset Query_Access {QStringLiteral("Query_Access")};

    // Asks whether to save a changed list; Cancel ends the calling operation.
    void QuerySaveAccessFile();
    void NewAccessList();

private:
    TWorkspaceContext &FContext;
    TCardOperations &FCards;
};
