#pragma once

class QWidget;
class TReport;

// The print preview of a report, from which the user prints it or saves it
// as a PDF; A4 with 15 mm margins until the user sets up the page.
void ShowReportPreview(const TReport &Report, QWidget *Parent);
