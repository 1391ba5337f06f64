/*
 * Makes the long "\\?\" form of a path for Windows file calls.
 */
#include "common/win_path.h"

#include <QDir>

#include <windows.h>

std::wstring LongWindowsPath(const QString &Path)
{
    const std::wstring native = QDir::toNativeSeparators(Path).toStdWString();
    if (native.rfind(L"\\\\?\\", 0) == 0 || native.rfind(L"\\\\.\\", 0) == 0)
        return native;
    // "\\?\" takes every part literally: ".", ".." and a relative path are
    // resolved first.
    DWORD n = ::GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    // The length is asked for first and the path is filled second. If either call fails, or the
    // second needs more room than the first gave, the path is returned unchanged.
    if (n == 0)
        return native;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(native.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return native;
    full.resize(n);
    // A resolved path that starts with two backslashes is a share, so \\server\x becomes
    // \\?\UNC\server\x.
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
