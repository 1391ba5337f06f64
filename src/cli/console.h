#pragma once

#include <cstdio>

#include <QString>

namespace Cli {

// Writes Text to Stream (stdout or stderr) and flushes it. A Windows console
// is written through its wide-character calls, so that names and paths show
// as typed whatever its code page; a file or a pipe, and Linux, get UTF-8.
// False when the text could not be written (the reader went away).
bool WriteText(std::FILE *Stream, const QString &Text);

} // namespace Cli
