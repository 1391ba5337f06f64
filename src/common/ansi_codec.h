#pragma once

#include <QByteArray>
#include <QString>

// The platform's converter behind AnsiToText and TextToAnsi: iconv on Linux,
// MultiByteToWideChar and WideCharToMultiByte on Windows. Both follow one
// rule: a byte the page leaves undefined (or a lead byte without its trail)
// becomes the code point of its value, and back; any other character the
// page lacks becomes "?". Page is a name as AnsiCodePage() gives it.
QString DecodeAnsi(const QByteArray &Page, const QByteArray &Bytes);
QByteArray EncodeAnsi(const QByteArray &Page, const QString &Text);

// The page the user's settings choose.
QByteArray SystemAnsiCodePage();
