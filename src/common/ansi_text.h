#pragma once

#include <QByteArray>
#include <QString>

// The door station's text fields and the exported files travel in the 8-bit
// code page that the user's locale has on Windows ("ANSI"). A page is named
// as iconv names it: "WINDOWS-1252", "WINDOWS-1250", "GBK", "BIG5"; Windows
// converts with its own tables of the same pages, to the same bytes.

// Code page for a locale name such as "de_DE.UTF-8", "cs_CZ", "zh_TW" or,
// as Windows names them, "cs-CZ".
QByteArray AnsiCodePageForLocale(const QString &LocaleName);
// The page on Windows: the system's ANSI code page (SystemPage) when this
// table has it; else the system locale's own ANSI page (LocalePage, 0 when
// it has none) when the table has that; else the page of the system
// locale's language. Windows' "use Unicode UTF-8" (65001) thus still sends
// a Czech name in 1250, never as "?" in 1252.
QByteArray ChooseWindowsCodePage(unsigned SystemPage, unsigned LocalePage, const QString &SystemLocaleName);
// The code page in use; chosen at first use from the environment's locale
// (Linux) or the system's ANSI code page (Windows).
QByteArray AnsiCodePage();
void SetAnsiCodePage(const QByteArray &IconvName);

// Device bytes to text. Bytes the code page leaves undefined keep their value
// as a code point, so text read from the device goes back unchanged.
QString AnsiToText(const QByteArray &Bytes);
// Text to device bytes; a character the code page lacks becomes "?".
QByteArray TextToAnsi(const QString &Text);
// The characters of Text that the code page in use cannot hold, each once,
// in the order they come; empty when it holds them all.
QString CharsNotInCodePage(const QString &Text);

// Windows' number of a page (1252 for "WINDOWS-1252", 936 for "GBK"); 0 for
// a page it is not known by. CodePageName is the way back.
unsigned WindowsCodePage(const QByteArray &Page);
QByteArray CodePageName(unsigned WindowsNumber);
// The WINDOWS-125x and WINDOWS-874 pages: one byte a character.
bool IsSingleBytePage(const QByteArray &Page);
