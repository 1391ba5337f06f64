#include "gui/widgets/gui_action.h"

#include <QString>

#include "common/prompts.h"
#include "l10n/language_str.h"
#include "workspace/workspace.h"

bool RunGuiAction(TPrompts &Prompts, const std::function<void()> &Body)
{
    try {
        return RunWorkspaceAction(Prompts, Body);
    } catch (...) {
        // RunWorkspaceAction knows every error of the core; this is the
        // last guard before the event loop.
        try {
            Prompts.ShowError(Txt::APP_UnexpectedError);
        } catch (...) {
        }
        return false;
    }
}
