#pragma once

// What the workspace tests share: a workspace shown in a fake view, the
// rows of its room table, and a document holding stale lists.

#include <memory>

#include <QString>

#include "support/fake_view.h"
#include "workspace/workspace.h"

// A new workspace over Link shown in View, reset first, talking through
// Prompts; a changed control marks the workspace changed, as in the window.
inline void CreateWorkspace(std::unique_ptr<TDeviceWorkspace> &Ws, TDeviceLink &Link, TFakeView &View,
                            TPrompts &Prompts)
{
    Ws.reset();
    View = TFakeView();
    Ws = std::make_unique<TDeviceWorkspace>(Link, Prompts);
    View.Start(*Ws);
    View.OnMarkChanged = [&Ws] { Ws->MarkChanged(); };
}

inline QString RowValue(TMySimpleADODataset &Table, int Addr, const char *Field)
{
    const TField &f = Table.FieldByName(QString::fromLatin1(Field));
    return f.TextOf(Table.ViewValue(Addr - 1, f.Index()));
}

inline void SetRowValue(TMySimpleADODataset &Table, int Addr, const char *Field, const QString &Value)
{
    Table.MoveTo(Addr - 1);
    Table.Edit();
    Table.FieldByName(QString::fromLatin1(Field)).SetAsString(Value);
    Table.Post();
}

// A name and a call-table entry at address 7, shown, that an operation
// has to replace.
inline void MakeStaleLists(TDeviceWorkspace &Ws)
{
    TNameList names;
    names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Stale"), 7, QStringLiteral("7S")));
    Ws.Device().SetNameList(names);
    TCallTableList calls;
    calls.push_back(std::make_unique<TCallTableItem>(QByteArray("707"), QByteArray("07")));
    Ws.Device().SetCallTableList(calls);
    Ws.RoomTablePage().ShowNameList();
    Ws.RoomTablePage().ShowCallTable();
}
