#include "l10n/language_file.h"

#include <cerrno>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "l10n/language_str.h"

void TLanguageStrings::Clear()
{
    FLines.clear();
    FFirst.clear();
}

void TLanguageStrings::Add(const QString &Name, const QString &Value)
{
    const QString Folded = Name.toCaseFolded();
    if (!FFirst.contains(Folded))
        FFirst.insert(Folded, FLines.size());
    FLines.append({Name, Value});
}

bool TLanguageStrings::Contains(QStringView Name) const
{
    return FFirst.contains(Name.toString().toCaseFolded());
}

QString TLanguageStrings::Value(QStringView Name) const
{
    const auto It = FFirst.constFind(Name.toString().toCaseFolded());
    return It == FFirst.cend() ? QString() : FLines[*It].second;
}

QStringList DecodeTextLines(const QByteArray &Bytes, QStringConverter::Flags DecoderFlags)
{
    QStringConverter::Encoding Encoding = QStringConverter::Utf8;
    qsizetype Skip = 0;
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        Skip = 3;
    } else if (Bytes.startsWith("\xFF\xFE")) {
        Encoding = QStringConverter::Utf16LE;
        Skip = 2;
    } else if (Bytes.startsWith("\xFE\xFF")) {
        Encoding = QStringConverter::Utf16BE;
        Skip = 2;
    }
    QStringDecoder Decoder(Encoding, DecoderFlags);
    QString Text = Decoder(QByteArrayView(Bytes).sliced(Skip));
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList Lines = Text.split(QLatin1Char('\n'));
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

TLanguageStrings TLanguageStrings::FromBytes(const QByteArray &Bytes)
{
    TLanguageStrings Result;
    for (const QString &Line : DecodeTextLines(Bytes, QStringConverter::Flag::ConvertInitialBom)) {
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        if (Eq >= 0)
            Result.Add(Line.left(Eq), Line.mid(Eq + 1));
    }
    return Result;
}

TLanguageStrings &LanguageStrings()
{
    static TLanguageStrings Strings;
    return Strings;
}

QString FindFileNoCase(const QString &Path)
{
    const QFileInfo Info(Path);
    if (Info.exists() || Info.isSymLink())
        return Path;
    const QDir Folder = Info.dir();
    const QString Wanted = Info.fileName();
    const QStringList Names =
        Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &Name : Names)
        if (Name.compare(Wanted, Qt::CaseInsensitive) == 0)
            return Folder.filePath(Name);
    return QString();
}

bool LanguageFileExists(const QString &Path)
{
    const QString Found = FindFileNoCase(Path);
    return !Found.isEmpty() && QFileInfo(Found).isFile();
}

bool ReadRegularFile(const QString &Path, QByteArray &Data, QString &Error)
{
    Data.clear();
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Error = qt_error_string(errno);
        return false;
    }
    struct stat St {};
    if (::fstat(Fd, &St) != 0) {
        Error = qt_error_string(errno);
        ::close(Fd);
        return false;
    }
    if (!S_ISREG(St.st_mode)) {
        Error = S_ISDIR(St.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("not a regular file");
        ::close(Fd);
        return false;
    }
    char Buffer[65536];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N > 0) {
            Data.append(Buffer, N);
        } else if (N == 0) {
            break;
        } else if (errno != EINTR) {
            Error = qt_error_string(errno);
            ::close(Fd);
            Data.clear();
            return false;
        }
    }
    ::close(Fd);
    return true;
}

bool LoadLanguageFile(const QString &Path)
{
    const QString Found = FindFileNoCase(Path);
    if (Found.isEmpty())
        return false;
    QByteArray Bytes;
    QString Error;
    if (!ReadRegularFile(Found, Bytes, Error)) {
        std::fprintf(stderr, "%s: cannot read language file (%s), treated as missing\n",
                     qPrintable(QDir::toNativeSeparators(Found)), qPrintable(Error));
        return false;
    }
    LanguageStrings() = TLanguageStrings::FromBytes(Bytes);
    return true;
}

void LoadLanguageTexts()
{
    const TLanguageStrings &Strings = LanguageStrings();
    for (const TNamedText &Item : NamedTexts())
        *Item.Text = Strings.Value(Item.Key);
}
