#pragma once

#include <QByteArray>
#include <QString>

// The door station's text fields and the exported files travel in the 8-bit
// code page that the user's locale has on Windows ("ANSI"). The page is an
// iconv name such as "WINDOWS-1252", "WINDOWS-1250", "GBK" or "BIG5".

// Code page for a locale name such as "de_DE.UTF-8", "cs_CZ" or "zh_TW".
QByteArray AnsiCodePageForLocale(const QString &LocaleName);
// The code page in use; chosen from the environment's locale at first use.
QByteArray AnsiCodePage();
void SetAnsiCodePage(const QByteArray &IconvName);

// Device bytes to text. Bytes the code page leaves undefined keep their value
// as a code point, so text read from the device goes back unchanged.
QString AnsiToText(const QByteArray &Bytes);
// Text to device bytes; a character the code page lacks becomes "?".
QByteArray TextToAnsi(const QString &Text);
