#include "l10n/language_file.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "common/user_file.h"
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
    return !Found.isEmpty() && UserFile(Found).Kind == TUserFileKind::Regular;
}

bool LoadLanguageFile(const QString &Path)
{
    const QString Found = FindFileNoCase(Path);
    if (Found.isEmpty())
        return false;
    QByteArray Bytes;
    QString Error;
    if (!ReadUserFile(Found, QStringLiteral("a language file"), Bytes, Error)) {
        if (!Error.isEmpty())
            std::fprintf(stderr, "%s It counts as missing.\n", qPrintable(Error));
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
