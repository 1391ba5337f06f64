#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/prompts.h"

// Lists exchanged with spreadsheet programs, as RFC 4180 text.
//
// Written: UTF-8 with a byte-order mark, fields joined by ",", a field with
// a separator, a quote, a line end or blanks at its ends in double quotes
// (a quote inside doubled), every line ending in CR LF.
//
// Read: with or without the mark, CR LF or LF line ends, and "," or ";" as
// the separator (many locales' spreadsheets write ";"), taken from the
// first line. Empty lines are skipped.

QByteArray FormatCsv(const QList<QStringList> &Rows);
// Replaces FileName atomically. EFileError with the system's reason when it
// cannot; the old file then stays as it was.
void WriteCsvFile(const QString &FileName, const QList<QStringList> &Rows);

struct TCsvRow {
    int Line = 0;          // of the file, from 1, where the row starts
    QStringList Fields;
};

// EFileError naming the line when a quoted field is not closed.
QList<TCsvRow> ParseCsv(const QByteArray &Data);
// Reads a regular file (anything else is refused with EFileError).
QList<TCsvRow> ReadCsvFile(const QString &FileName);

// The open and save dialogs of a CSV file, titled Title.
TFileDialogOptions CsvFileDialog(const QString &Title, bool Save);
