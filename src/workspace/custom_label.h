#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

// CusLabel.ini lets an installation show its own names for the model and
// version texts the door station reports: lines of name=value.

// CusLabel.ini in the program's folder.
QString CusLabelFileName();

// The lines of the file. A byte-order mark chooses UTF-8, UTF-16LE or
// UTF-16BE, no mark means UTF-8; lines end with CR LF, LF or CR. No list when
// the file does not exist; nor when it is a folder, a pipe or a device, or
// cannot be read, which is said on standard error.
std::optional<QStringList> LoadCusLabelList(const QString &FileName);
QStringList CusLabelLines(const QByteArray &Bytes);

// The value of the first line whose name equals Value without regard to
// case; Value itself when there is none or there is no list.
QString CustomLabel(const std::optional<QStringList> &CusLabelList, const QString &Value);
