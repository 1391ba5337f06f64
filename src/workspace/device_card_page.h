#pragma once

#include "workspace/workspace_context.h"

class TCardOperations;

// The Device Operation sub-page: cards on the door station itself, and the
// logic of the card input, master card and card view dialogs.
class TDeviceCardPage {
public:
    TDeviceCardPage(TWorkspaceContext &Context, TCardOperations &Cards);

private:
    TWorkspaceContext &FContext;
    TCardOperations &FCards;
};
