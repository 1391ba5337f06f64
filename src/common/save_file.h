#pragma once

#include <QByteArray>
#include <QString>

// Replaces FileName with Data atomically: false with the system's reason
// when it cannot, and the old file then stays as it was.
bool WriteFileAtomic(const QByteArray &Data, const QString &FileName, QString &Reason);
// Why FileName could not be saved, found before anything is read from or
// sent to the door station: a folder or a device name there, no such
// folder, a read-only file, or what the system says to a file made beside
// it (no right to write there, a name or path too long). Empty when saving
// can be tried; nothing is left behind.
QString SaveTargetProblem(const QString &FileName);
// The same as EFileError "Cannot write "<file>": <reason>".
void CheckSaveTarget(const QString &FileName);
// WriteFileAtomic for the device operations: EFileError "Cannot write
// "<file>": <reason>" when it cannot.
void SaveFileAtomic(const QByteArray &Data, const QString &FileName);
