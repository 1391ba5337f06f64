#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class TDebugPage;
class TDeviceWorkspace;
class TTracePage;
class TMySimpleADODataset;

// The printed reports: online check, diagnose and trace. Each is drawn once,
// here, for the print preview of the windows and for the PDF files of
// vzr40ctl. Drawing needs a QGuiApplication (an offscreen one will do).

// The door station and the run a report is about, printed under its title.
struct TReportHeader {
    QString Model;
    QString Serial;
    // Not printed when invalid.
    QDateTime RunTime;
    // The filter the rows were chosen by; a line of its own when set.
    QString Filter;
};

// The model (as the Information page shows it) and the serial number the
// workspace holds, and RunTime.
TReportHeader ReportHeaderOf(const TDeviceWorkspace &Workspace, const QDateTime &RunTime);

struct TReportColumn {
    QString Head;
    // The table's column shown; -1 for a column printed empty.
    int Field = -1;
    // Gives up width first when the page is too narrow, and wraps its text.
    bool Wide = false;
};

// A report over one table: title, header, column heads, and one line (or
// more, where a text wraps) per row of the table. The table is read when
// the report is printed, so it must outlive the report.
class TReport {
public:
    TReport(const QString &Title, const TReportHeader &Header, const TMySimpleADODataset &Table,
            const QList<TReportColumn> &Columns);

    // Prints only these view rows of the table, in this order; all rows
    // until it is called.
    void SetRows(const QList<int> &Rows) { FRows = Rows; }

    const QString &Title() const { return FTitle; }
    const TReportHeader &Header() const { return FHeader; }
    const QList<TReportColumn> &Columns() const { return FColumns; }
    int RowCount() const;
    // A cell as printed: numbers and voltages as the exports write them,
    // times in the user's long time format.
    QString Cell(int Row, int Column) const;
    // Numbers are right-aligned.
    bool Numeric(int Column) const;

private:
    QString FTitle;
    TReportHeader FHeader;
    const TMySimpleADODataset *FTable;
    QList<TReportColumn> FColumns;
    QString FTimeFormat;
    std::optional<QList<int>> FRows;
};

// The three reports, over the tables the Debug and Trace pages fill.
TReport OnlineReport(const TMySimpleADODataset &RepData_Online, const TReportHeader &Header);
TReport DiagnoseReport(const TMySimpleADODataset &RepData_Diagnose, const TReportHeader &Header);
TReport TraceReport(const TMySimpleADODataset &Query_Trace, const TReportHeader &Header);

// The Trace page's Print: the rows its filter lets through, the filter named
// in the header; nothing when no row is shown.
std::optional<TReport> TracePageReport(const TTracePage &Page, const TReportHeader &Header);

// The Debug page's Print: fills the report table of the run shown (online
// check or diagnose) and gives its report; nothing when there are no results.
std::optional<TReport> DebugPageReport(TDebugPage &Page, const TReportHeader &Header);

// Draws Report on Device (a QPrinter, a QPdfWriter) in the device's page
// layout: the title, the header and the column heads on every page, and
// "Page n of m" at the foot. Returns the number of pages; a report without
// rows draws nothing and returns 0.
int PrintReport(const TReport &Report, QPagedPaintDevice &Device);

// Writes Report to FileName as an A4 PDF, atomically. False, and no file,
// for a report without rows. EFileError with the system's reason when the
// file cannot be written; no part of it is left then, and an older file of
// that name stays as it was.
bool SaveReportPdf(const TReport &Report, const QString &FileName);
