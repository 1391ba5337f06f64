#pragma once

#include <cstdio>

#include <QString>

namespace Cli {

// Writes Text to Stream (stdout or stderr) and flushes it. A Windows console
// is written through its wide-character calls, so that names and paths show
// as typed whatever its code page; a file or a pipe, and Linux, get UTF-8.
// False when the text could not be written (the reader went away).
bool WriteText(std::FILE *Stream, const QString &Text);

// Chooses the Qt platform a PDF report is drawn on, before the
// QGuiApplication exists: a terminal has no display on Linux, so the
// offscreen one; Windows' own on Windows, where every copy of the program
// has it and its fonts (the offscreen one there finds none).
void UseReportPlatform();

} // namespace Cli
