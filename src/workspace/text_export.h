#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include "common/prompts.h"

// Exported result files: one line per list of fields, the fields joined by
// one TAB, every line (the last too) ending with CR LF, UTF-8 without a
// byte-order mark.
QByteArray FormatExportText(const QList<QStringList> &Lines);

// Replaces FileName atomically with Lines. EFileError with the system's
// reason when it cannot; the old file then stays as it was.
void WriteExportFile(const QString &FileName, const QList<QStringList> &Lines);

// How exported files write a time of day: the user's long time format
// (QLocale::timeFormat) with seconds and without the time zone, which a
// time of day does not have. Quoted text is kept as it is.
QString ExportTimeFormat(const QString &LongFormat);
QString ExportTimeText(const QTime &Time, const QLocale &Locale = QLocale());

// The save dialog of an export, titled Title.
TFileDialogOptions ExportFileDialog(const QString &Title);
