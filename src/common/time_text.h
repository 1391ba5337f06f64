#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// How the program writes a time of day, in exported files and in its grids:
// the user's long time format (QLocale::timeFormat) with seconds and without
// the time zone, which a time of day does not have. Quoted text is kept as
// it is.
QString ExportTimeFormat(const QString &LongFormat);
QString ExportTimeText(const QTime &Time, const QLocale &Locale = QLocale());
