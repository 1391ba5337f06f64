/*
 * Shows a modal print preview of a report on a high-resolution A4 portrait printer. The preview
 * asks for pages through paintRequested, and PrintReport draws the borrowed report each time it
 * does, for as long as the dialog runs.
 */
#include "gui/dialogs/report_preview.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "reports/report.h"

void ShowReportPreview(const TReport &Report, QWidget *Parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Report.Title());
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
    QPrintPreviewDialog dialog(&printer, Parent);
    dialog.setWindowTitle(Report.Title());
    dialog.resize(860, 700);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&Report](QPrinter *Printer) { PrintReport(Report, *Printer); });
    dialog.exec();
}
