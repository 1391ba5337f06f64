#pragma once

#include <string>

#include <QString>

// Path as Windows' file functions take it at any length: absolute, with
// backslashes and "\\?\" in front ("\\?\UNC\" for a share), so that the
// 260-character limit of the plain form does not apply (a deep OneDrive
// folder). A "\\.\" device path stays as it is. Windows only.
std::wstring LongWindowsPath(const QString &Path);
