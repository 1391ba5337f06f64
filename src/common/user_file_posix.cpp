/*
 * Sorts a path by what stat() finds there, following links, and reads a whole regular file.
 * ReadUserFile asks UserFile first, so a pipe, socket, device node or folder is refused before
 * open(). It then opens without blocking and checks the open descriptor again with fstat() before
 * reading. Both steps name what they found through KindOfMode.
 */
#include "common/user_file.h"

#include <cerrno>

#include <QFile>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString KindOfMode(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(Mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(Mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return QStringLiteral("a device node");
    return QStringLiteral("not a regular file");
}

} // namespace

TUserFile UserFile(const QString &Path)
{
    TUserFile file;
    if (Path.isEmpty())
        return file;
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) {
        // ENOENT and ENOTDIR mean nothing is there, so Kind stays Missing with no Error. Any other
        // failure, such as a denied permission or a loop of links, is Other with the system's
        // reason.
        if (errno != ENOENT && errno != ENOTDIR) {
            file.Kind = TUserFileKind::Other;
            file.Error = qt_error_string(errno);
        }
        return file;
    }
    if (S_ISREG(st.st_mode)) {
        file.Kind = TUserFileKind::Regular;
        return file;
    }
    file.Kind = S_ISDIR(st.st_mode) ? TUserFileKind::Folder : TUserFileKind::Other;
    file.What = KindOfMode(st.st_mode);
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
    // Non-blocking, and looked at again once open: the path may have been
    // replaced by a pipe since stat().
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Error = CannotReadMessage(Path, qt_error_string(errno));
        return false;
    }
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Error = CannotReadMessage(Path, qt_error_string(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        Error = QStringLiteral("%1 is %2, not %3.").arg(QuotedPath(Path), KindOfMode(st.st_mode), Wanted);
        return false;
    }
    // The size fstat reports is checked before any byte is read. The loop checks again because the
    // file may grow meanwhile.
    if (st.st_size > MaxSize) {
        Error = CannotReadMessage(Path, QStringLiteral("the file is too large (%1 bytes)").arg(qlonglong(st.st_size)));
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // This counts what was actually read. A file that grew past MaxSize while being read
            // is refused and Data emptied, never handed back cut short.
            if (Data.size() + n > MaxSize) {
                Data.clear();
                Error = CannotReadMessage(Path, QStringLiteral("the file is too large"));
                return false;
            }
            Data.append(buffer, n);
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            Data.clear();
            Error = CannotReadMessage(Path, qt_error_string(errno));
            return false;
        }
    }
}
