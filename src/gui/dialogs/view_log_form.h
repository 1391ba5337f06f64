#pragma once

#include <QStringList>

#include "gui/dialogs/base_form.h"

class QPlainTextEdit;

// The communication log viewer: the lines the main window took from the
// communication thread.
class TViewLogForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TViewLogForm(TPrompts &Prompts, QWidget *Parent);

    void SetLines(const QStringList &Lines);
    QPlainTextEdit *LogList() const { return FLogList; }

private:
    QPlainTextEdit *FLogList;
};
