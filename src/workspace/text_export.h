#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include "common/prompts.h"
#include "common/time_text.h"

// Exported result files: one line per list of fields, the fields joined by
// one TAB, every line (the last too) ending with CR LF, UTF-8 without a
// byte-order mark.
QByteArray FormatExportText(const QList<QStringList> &Lines);

// Replaces FileName atomically with Lines. EFileError with the system's
// reason when it cannot; the old file then stays as it was.
void WriteExportFile(const QString &FileName, const QList<QStringList> &Lines);

// The save dialog of an export, titled Title.
TFileDialogOptions ExportFileDialog(const QString &Title);
