/*
 * Refuses Windows device names by name before anything is opened, and finds what a path names by
 * opening it with no access rights and asking the handle's type. ReadUserFile calls UserFile
 * first, then opens a regular file for reading. It looks at the new handle's type again through
 * KindOfHandle and reads in 64 KiB blocks up to MaxSize.
 */
#include "common/user_file.h"

#include <QDir>
#include <QScopeGuard>

#include <windows.h>

#include "common/win_error.h"
#include "common/win_path.h"

namespace {

// These codes count as nothing being there, so UserFile leaves Kind Missing with no Error. Every
// other failure becomes Other with its text.
bool NothingThere(DWORD Code)
{
    return Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND || Code == ERROR_INVALID_NAME
           || Code == ERROR_BAD_NETPATH || Code == ERROR_DIRECTORY;
}

// Opens what Path names, following links, without reading it and without
// waiting: a folder needs backup semantics to be opened at all.
HANDLE OpenToLook(const QString &Path, DWORD Access)
{
    return ::CreateFileW(LongWindowsPath(Path).c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// "a folder", "a named pipe", "a device node"; empty for a regular file.
QString KindOfHandle(HANDLE Handle)
{
    switch (::GetFileType(Handle)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info {};
        // A disk handle counts as a folder only when its attributes say so. If
        // GetFileInformationByHandle fails, the handle is taken as a regular file.
        if (::GetFileInformationByHandle(Handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return QStringLiteral("a folder");
        return QString();
    }
    case FILE_TYPE_PIPE:
        return QStringLiteral("a named pipe");
    case FILE_TYPE_CHAR:
        return QStringLiteral("a device node");
    default:
        return QStringLiteral("not a regular file");
    }
}

const QString DeviceName = QStringLiteral("a device name");

} // namespace

TUserFile UserFile(const QString &Path)
{
    TUserFile file;
    if (Path.isEmpty())
        return file;
    // Opening CON or COM1 would act on the device.
    if (IsWindowsDeviceName(Path)) {
        file.Kind = TUserFileKind::Other;
        file.What = DeviceName;
        return file;
    }
    // Access 0 asks for no read or write rights, so the object is only looked at. Backup semantics
    // let a folder be opened too.
    const HANDLE h = OpenToLook(Path, 0);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (!NothingThere(err)) {
            file.Kind = TUserFileKind::Other;
            file.Error = WindowsErrorText(err);
        }
        return file;
    }
    file.What = KindOfHandle(h);
    ::CloseHandle(h);
    // The kind is decided from KindOfHandle's text: empty is Regular, "a folder" is Folder, and
    // anything else is Other. These strings must therefore match those returned by KindOfHandle.
    if (file.What.isEmpty())
        file.Kind = TUserFileKind::Regular;
    else
        file.Kind = file.What == QLatin1String("a folder") ? TUserFileKind::Folder : TUserFileKind::Other;
    return file;
}

bool ReadUserFile(const QString &Path, const QString &Wanted, QByteArray &Data, QString &Error, qint64 MaxSize)
{
    Data.clear();
    Error.clear();
    const TUserFile file = UserFile(Path);
    if (file.Kind == TUserFileKind::Missing)
        return false;
    if (file.Kind != TUserFileKind::Regular) {
        Error = NotAFileMessage(Path, file, Wanted);
        return false;
    }
    const HANDLE h = ::CreateFileW(LongWindowsPath(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Error = CannotReadMessage(Path, WindowsErrorText(::GetLastError()));
        return false;
    }
    const auto closer = qScopeGuard([h] { ::CloseHandle(h); });
    // Looked at again once open: the path may have been replaced since.
    const QString what = KindOfHandle(h);
    if (!what.isEmpty()) {
        Error = QStringLiteral("%1 is %2, not %3.").arg(QuotedPath(Path), what, Wanted);
        return false;
    }
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(h, &size)) {
        Error = CannotReadMessage(Path, WindowsErrorText(::GetLastError()));
        return false;
    }
    // The size the handle reports is checked before reading. The loop checks again against what is
    // actually read.
    if (size.QuadPart > MaxSize) {
        Error = CannotReadMessage(Path, QStringLiteral("the file is too large (%1 bytes)").arg(qlonglong(size.QuadPart)));
        return false;
    }
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            Data.clear();
            Error = CannotReadMessage(Path, WindowsErrorText(::GetLastError()));
            return false;
        }
        // A successful read of zero bytes is the end of the file.
        if (n == 0)
            return true;
        // Data is emptied when the file grew past MaxSize while being read, so a cut-short file is
        // never returned.
        if (Data.size() + qint64(n) > MaxSize) {
            Data.clear();
            Error = CannotReadMessage(Path, QStringLiteral("the file is too large"));
            return false;
        }
        Data.append(buffer, qsizetype(n));
    }
}
