#pragma once

// What a scripted prompts port recorded, one kind of event at a time.

#include <QList>
#include <QStringList>

#include "common/scripted_prompts.h"

inline QList<int> ProgressPositions(const TScriptedPrompts &Prompts)
{
    QList<int> out;
    for (const auto &e : Prompts.Events())
        if (e.Kind == TScriptedPrompts::TKind::Progress)
            out << e.Value;
    return out;
}

inline QStringList StatusTexts(const TScriptedPrompts &Prompts)
{
    QStringList out;
    for (const auto &e : Prompts.Events())
        if (e.Kind == TScriptedPrompts::TKind::Status)
            out << e.Text;
    return out;
}
