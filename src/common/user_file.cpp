/*
 * Builds user-facing file messages and recognises Windows device names. IsWindowsDeviceName
 * reduces a path to the stem of its last part and matches it against the reserved names.
 * RegularFileOrMissing classifies a path through UserFile and throws EFileError with the
 * NotAFileMessage text for anything that is neither a regular file nor absent.
 */
#include "common/user_file.h"

#include <QDir>

#include "common/errors.h"

QString QuotedPath(const QString &Path)
{
    // Native separators make "C:/a/b.ddx" show as "C:\a\b.ddx" on Windows.
    return QLatin1Char('"') + QDir::toNativeSeparators(Path) + QLatin1Char('"');
}

QString CannotReadMessage(const QString &Path, const QString &Reason)
{
    return QStringLiteral("Cannot read %1: %2.").arg(QuotedPath(Path), Reason);
}

namespace {

bool IsReservedStem(QStringView Stem)
{
    // The comparison ignores case and needs the whole stem to match: "con" matches, "CONSOLE" does
    // not.
    static const char *const names[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char *name : names)
        if (Stem.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    // What is left are COM and LPT followed by exactly one character.
    if (Stem.size() != 4)
        return false;
    const QStringView head = Stem.left(3);
    if (head.compare(QLatin1String("COM"), Qt::CaseInsensitive) != 0
        && head.compare(QLatin1String("LPT"), Qt::CaseInsensitive) != 0)
        return false;
    // Windows also takes the superscript digits: COM¹, LPT³.
    const char16_t d = Stem.at(3).unicode();
    // Plain digits 0 to 9 are accepted, COM0 included.
    return (d >= u'0' && d <= u'9') || d == u'\u00B9' || d == u'\u00B2' || d == u'\u00B3';
}

} // namespace

bool IsWindowsDeviceName(const QString &Path)
{
    QString unified = Path;
    unified.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A path starting "\\.\" (or "//./" before the replace) is in the device namespace, whatever
    // follows.
    if (unified.startsWith(QLatin1String("\\\\.\\")))
        return true;
    // With no separator the cut is -1, so mid(0) keeps the whole path as the name.
    const qsizetype cut = unified.lastIndexOf(QLatin1Char('\\'));
    QStringView name = QStringView(unified).mid(cut + 1);
    // "C:CON" names CON in the current folder of drive C.
    if (cut < 0 && name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        name = name.mid(2);
    // The device is what stands before the first dot or colon, trailing
    // blanks left out: "NUL.tar.gz", "con .txt", "COM1:".
    qsizetype end = 0;
    // "NUL.tar.gz" stops at index 3, giving "NUL"; "con .txt" gives "con ", which loses its blank
    // next.
    while (end < name.size() && name.at(end) != QLatin1Char('.') && name.at(end) != QLatin1Char(':'))
        ++end;
    QStringView stem = name.left(end);
    while (!stem.isEmpty() && stem.back() == QLatin1Char(' '))
        stem.chop(1);
    return IsReservedStem(stem);
}

QString NotAFileMessage(const QString &Path, const TUserFile &File, const QString &Wanted)
{
    // An empty What means UserFile could not tell the kind, so its Error is reported as a read
    // failure.
    if (File.What.isEmpty())
        return CannotReadMessage(Path, File.Error);
    // Example: ""C:\x" is a folder, not a device file.", with What and Wanted as the caller's
    // phrases.
    return QStringLiteral("%1 is %2, not %3.").arg(QuotedPath(Path), File.What, Wanted);
}

bool RegularFileOrMissing(const QString &Path, const QString &Wanted)
{
    const TUserFile file = UserFile(Path);
    switch (file.Kind) {
    // Missing gives false so the caller may create the file; any kind other than missing or
    // regular throws.
    case TUserFileKind::Missing: return false;
    case TUserFileKind::Regular: return true;
    default: throw EFileError(NotAFileMessage(Path, file, Wanted));
    }
}

