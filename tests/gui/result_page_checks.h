#pragma once

// What the Debug and Trace page tests share: reading a grid as the user sees
// it and printing a report's preview into a PDF. Cut texts and screenshots:
// screen_check.h.

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>
#include <QTest>

#include "gui/screen_check.h"
#include "support/pdf_text.h"

// The column whose head reads Head; -1 when none does.
inline int GridColumn(const QTableView &Grid, const QString &Head)
{
    const QAbstractItemModel *m = Grid.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == Head)
            return c;
    return -1;
}

inline QStringList GridHeads(const QTableView &Grid)
{
    QStringList heads;
    for (int c = 0; c < Grid.model()->columnCount(); ++c)
        heads << Grid.model()->headerData(c, Qt::Horizontal).toString();
    return heads;
}

// The texts of one column, top to bottom.
inline QStringList GridTexts(const QTableView &Grid, int Column)
{
    QStringList texts;
    const QAbstractItemModel *m = Grid.model();
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, Column).data().toString();
    return texts;
}

inline QStringList GridTexts(const QTableView &Grid, const QString &Head)
{
    const int column = GridColumn(Grid, Head);
    return column < 0 ? QStringList {QStringLiteral("<no column %1>").arg(Head)} : GridTexts(Grid, column);
}

// A handler for TDialogWatcher: prints the preview's report into Pdf, as
// the user's "save as PDF" would, notes its page count and closes it.
inline auto PrintPreviewTo(const QString &Pdf, QString *Title, int *Pages)
{
    return [Pdf, Title, Pages](QWidget *Dialog) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(Dialog);
        if (!preview)
            return;
        *Title = preview->windowTitle();
        QPrinter *printer = preview->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(Pdf);
        auto *widget = preview->findChild<QPrintPreviewWidget *>();
        *Pages = widget ? widget->pageCount() : -1;
        if (widget)
            widget->print();
        preview->reject();
    };
}
