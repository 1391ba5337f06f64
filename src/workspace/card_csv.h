#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "device/device_data.h"
#include "workspace/csv_file.h"

// Card lists as CSV for spreadsheet programs: the header "Card No.,User
// Code", then one card per line.

QList<QStringList> CardCsvRows(const TCardList &Cards);

// The cards of a CSV file, every one checked before any is taken: the card
// number rules, a master card (MCard_Add, MCard_Del, empty when unknown),
// a user code "00" to "32", a card listed twice in the file or already in
// Existing, and room for all of them beside Existing in a list of
// MaxListCards. EFileError naming the first bad line, the field and why,
// ending "Nothing was imported."
TCardList CardsFromCsv(const QList<TCsvRow> &Rows, const TCardList &Existing, const QString &MCard_Add,
                       const QString &MCard_Del);
