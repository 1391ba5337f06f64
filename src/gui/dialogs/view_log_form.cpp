/*
 * Builds the log window: one read-only, fixed-pitch, unwrapped text box filling the content area,
 * with the Cancel button hidden. SetLines replaces the box's whole text with the given lines
 * joined by newlines.
 */
#include "gui/dialogs/view_log_form.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/language_str.h"

TViewLogForm::TViewLogForm(TPrompts &Prompts, QWidget *Parent)
    : TBaseBoxForm(Prompts, Parent), FLogList(new QPlainTextEdit(BKPanel()))
{
    setObjectName(QStringLiteral("TViewLogForm"));
    FLogList->setObjectName(QStringLiteral("LogList"));
    FLogList->setAccessibleName(Txt::Label_LogLines);
    FLogList->setReadOnly(true);
    // Without wrapping, each log line stays on one row, and the horizontal bar reaches the long
    // ones.
    FLogList->setLineWrapMode(QPlainTextEdit::NoWrap);
    FLogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FLogList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Columns of hex bytes line up.
    FLogList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FLogList->setMinimumSize(378, 179);
    ContentLayout()->addWidget(FLogList);
    Btn_Cancel()->setVisible(false);
    setWindowTitle(Txt::Title_ViewLog);
}

void TViewLogForm::SetLines(const QStringList &Lines)
{
    FLogList->setPlainText(Lines.join(QLatin1Char('\n')));
}
