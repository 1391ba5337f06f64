#pragma once

#include <QByteArray>
#include <QString>

// Replaces FileName with Data atomically: false with the system's reason
// when it cannot, and the old file then stays as it was.
bool WriteFileAtomic(const QByteArray &Data, const QString &FileName, QString &Reason);
// The same for the device operations: EFileError "Cannot write "<file>":
// <reason>" when it cannot.
void SaveFileAtomic(const QByteArray &Data, const QString &FileName);
