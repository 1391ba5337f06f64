#pragma once

#include <QByteArray>
#include <QString>

// The door station's text fields and the exported files travel in the 8-bit
// code page that the user's locale has on Windows ("ANSI"). A page is named
// as iconv names it: "WINDOWS-1252", "WINDOWS-1250", "GBK", "BIG5"; Windows
// converts with its own tables of the same pages, to the same bytes.

// Code page for a locale name such as "de_DE.UTF-8", "cs_CZ" or "zh_TW".
QByteArray AnsiCodePageForLocale(const QString &LocaleName);
// The code page in use; chosen at first use from the environment's locale
// (Linux) or the system's ANSI code page (Windows).
QByteArray AnsiCodePage();
void SetAnsiCodePage(const QByteArray &IconvName);

// Device bytes to text. Bytes the code page leaves undefined keep their value
// as a code point, so text read from the device goes back unchanged.
QString AnsiToText(const QByteArray &Bytes);
// Text to device bytes; a character the code page lacks becomes "?".
QByteArray TextToAnsi(const QString &Text);

// Windows' number of a page (1252 for "WINDOWS-1252", 936 for "GBK"); 0 for
// a page it is not known by. CodePageName is the way back.
unsigned WindowsCodePage(const QByteArray &Page);
QByteArray CodePageName(unsigned WindowsNumber);
// The WINDOWS-125x pages: one byte a character.
bool IsSingleBytePage(const QByteArray &Page);
