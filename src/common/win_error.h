#pragma once

#include <QString>

// The system's own text for a Windows error code, without the closing full
// stop, so that it reads inside a sentence; "error N" when it has none.
// Windows only.
QString WindowsErrorText(unsigned long Code);
