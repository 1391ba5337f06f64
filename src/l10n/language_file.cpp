/*
 * Reads a language file of Name=Value lines into one process-wide table and copies its values into
 * the program's named texts. Names are matched without regard to case, by case folding, and the
 * first line with a given name wins, while every line is kept in file order. The file's own name
 * is also found without regard to case. LoadLanguageFile fills the table and LoadLanguageTexts
 * then applies it; until a file has been loaded, the texts are left as they are.
 */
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
    FFromFile = false;
}

void TLanguageStrings::Add(const QString &Name, const QString &Value)
{
    // Duplicate names: FFirst keeps the index of the first line, and later lines are stored but
    // never found. After "Ok=A" and "OK=B", Value("ok") gives "A".
    const QString folded = Name.toCaseFolded();
    if (!FFirst.contains(folded))
        FFirst.insert(folded, FLines.size());
    FLines.append({Name, Value});
}

bool TLanguageStrings::Contains(QStringView Name) const
{
    return FFirst.contains(Name.toString().toCaseFolded());
}

QString TLanguageStrings::Value(QStringView Name) const
{
    const auto it = FFirst.constFind(Name.toString().toCaseFolded());
    // A name that is not there gives a null QString.
    return it == FFirst.cend() ? QString() : FLines[*it].second;
}

QStringList DecodeTextLines(const QByteArray &Bytes, QStringConverter::Flags DecoderFlags)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    // A leading byte order mark chooses the encoding and is skipped; without one the bytes are
    // read as UTF-8.
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (Bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (Bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    }
    QStringDecoder decoder(encoding, DecoderFlags);
    QString text = decoder(QByteArrayView(Bytes).sliced(skip));
    // CRLF is replaced first, so that the lone CR replacement below does not turn it into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty line is dropped: "a\n\n" gives ["a", ""].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TLanguageStrings TLanguageStrings::FromBytes(const QByteArray &Bytes)
{
    TLanguageStrings result;
    // Set even when no line has a name, so that LoadLanguageTexts still applies this table.
    result.FFromFile = true;
    for (const QString &line : DecodeTextLines(Bytes, QStringConverter::Flag::ConvertInitialBom)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The split is at the first '=', so "A=b=c" gives the name "A" and the value "b=c".
        // Neither part is trimmed, and lines without '=' are dropped.
        if (eq >= 0)
            result.Add(line.left(eq), line.mid(eq + 1));
    }
    return result;
}

TLanguageStrings &LanguageStrings()
{
    // Built on first use and shared by every caller.
    static TLanguageStrings strings;
    return strings;
}

QString FindFileNoCase(const QString &Path)
{
    const QFileInfo info(Path);
    // The exact path is tried first; a symlink counts as present even when its target is missing.
    if (info.exists() || info.isSymLink())
        return Path;
    const QDir folder = info.dir();
    const QString wanted = info.fileName();
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The folder is listed in name order, so if several names match, the first one in that order
    // is returned.
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QString();
}

bool LanguageFileExists(const QString &Path)
{
    const QString found = FindFileNoCase(Path);
    // Only a regular file counts; a folder or any other kind of entry does not.
    return !found.isEmpty() && UserFile(found).Kind == TUserFileKind::Regular;
}

bool LoadLanguageFile(const QString &Path)
{
    const QString found = FindFileNoCase(Path);
    if (found.isEmpty())
        return false;
    QByteArray bytes;
    QString error;
    // On failure the table loaded before, if any, is kept.
    if (!ReadUserFile(found, QStringLiteral("a language file"), bytes, error)) {
        if (!error.isEmpty())
            std::fprintf(stderr, "%s It counts as missing.\n", qPrintable(error));
        return false;
    }
    // The whole table is replaced, not merged with the old one.
    LanguageStrings() = TLanguageStrings::FromBytes(bytes);
    return true;
}

void LoadLanguageTexts()
{
    const TLanguageStrings &strings = LanguageStrings();
    if (!strings.FromFile())
        return;
    const std::span<const TNamedText> texts = NamedTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TNamedText &item = texts[i];
        // Texts before OriginalTextCount always take the file's value, which is a null string when
        // the name is absent. Later texts fall back to their English value when the file does not
        // name them.
        if (i >= OriginalTextCount && !strings.Contains(item.Key))
            *item.Text = item.English.toString();
        else
            *item.Text = strings.Value(item.Key);
    }
}
