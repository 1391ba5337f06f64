#pragma once

// What the Debug and Trace page tests share: reading a grid as the user sees
// it, printing a report's preview into a PDF, the texts that do not fit, and
// screenshots.

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>
#include <QTest>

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

// Buttons, labels and line-edit hints of Root whose text needs more room
// than they have.
inline QStringList CutTexts(QWidget &Root)
{
    QStringList out;
    for (const QAbstractButton *b : Root.findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(&Root) && !b->text().isEmpty() && b->sizeHint().width() > b->width())
            out << QStringLiteral("%1 \"%2\" (%3 of %4 px)").arg(b->objectName(), b->text()).arg(b->width()).arg(b->sizeHint().width());
    }
    for (const QLabel *l : Root.findChildren<QLabel *>()) {
        if (l->isVisibleTo(&Root) && !l->text().isEmpty() && !l->wordWrap() && l->minimumSizeHint().width() > l->width())
            out << QStringLiteral("%1 \"%2\" (%3 px)").arg(l->objectName(), l->text()).arg(l->width());
    }
    for (const QLineEdit *e : Root.findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(&Root) || e->placeholderText().isEmpty() || e->objectName().isEmpty())
            continue;
        // The text area leaves room for the frame, the leading icon and the
        // clear button.
        const int room = e->width() - 2 * 16 - 12;
        if (e->fontMetrics().horizontalAdvance(e->placeholderText()) > room)
            out << QStringLiteral("%1 hint \"%2\"").arg(e->objectName(), e->placeholderText());
    }
    // A head that needs more than its column and its two lines.
    for (const QTableView *grid : Root.findChildren<QTableView *>()) {
        const QHeaderView *heads = grid->horizontalHeader();
        const QFontMetrics metrics(heads->font());
        const int lines = std::max(1, (heads->height() - 8) / metrics.lineSpacing());
        for (int c = 0; c + 1 < heads->count(); ++c) {
            const QString head = grid->model()->headerData(c, Qt::Horizontal).toString();
            const QRect need = metrics.boundingRect(QRect(0, 0, heads->sectionSize(c) - 12, 1000),
                                                    Qt::TextWordWrap, head);
            if (need.width() > heads->sectionSize(c) - 8 || need.height() > lines * metrics.lineSpacing())
                out << QStringLiteral("%1 head \"%2\" (%3 px)").arg(grid->objectName(), head).arg(heads->sectionSize(c));
        }
    }
    return out;
}

// With $VZR40_SCREENSHOT_DIR set, Widget is saved there as Name.png; a
// file is copied there too.
inline void SaveScreenshot(QWidget &Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("VZR40_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(Widget.grab().save(dir + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

inline void SaveScreenshotFile(const QString &File, const QString &Name)
{
    const QString dir = qEnvironmentVariable("VZR40_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile::remove(dir + QLatin1Char('/') + Name);
    QVERIFY(QFile::copy(File, dir + QLatin1Char('/') + Name));
}
