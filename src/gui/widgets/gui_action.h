#pragma once

#include <functional>

class TPrompts;

// The one way a slot runs its body: a silent abort ends it without a word,
// any other error is shown in an error box, and nothing is thrown through
// Qt's event loop. True when the body ran to its end.
bool RunGuiAction(TPrompts &Prompts, const std::function<void()> &Body);
