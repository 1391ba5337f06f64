#pragma once

#include <utility>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>

// The name=value lines of a language file, in file order. Names are compared
// without regard to case and the first line of a name wins.
class TLanguageStrings {
public:
    void Clear();
    void Add(const QString &Name, const QString &Value);
    bool Contains(QStringView Name) const;
    // Value of the first line called Name; empty when there is none.
    QString Value(QStringView Name) const;
    qsizetype Count() const { return FLines.size(); }
    // True for the lines of a language file, even one without any; false
    // until a file has been read.
    bool FromFile() const { return FFromFile; }
    const QList<std::pair<QString, QString>> &Lines() const { return FLines; }

    // Lines of a whole file: the byte-order mark chooses UTF-8, UTF-16LE or
    // UTF-16BE (no mark: UTF-8); lines end with CR LF, LF or CR; a line
    // without "=" is skipped; names and values are kept as they stand.
    static TLanguageStrings FromBytes(const QByteArray &Bytes);

private:
    QList<std::pair<QString, QString>> FLines;
    QHash<QString, qsizetype> FFirst; // case-folded name -> first line
    bool FFromFile = false;
};

// The lines of the language file read last; empty until one is read.
TLanguageStrings &LanguageStrings();

// Reads the language file at Path into LanguageStrings and returns true.
// Returns false and keeps LanguageStrings when there is no such file; a
// folder, a pipe or a device there, or a file that cannot be read, counts as
// missing and is reported on standard error. The file name is matched
// without regard to case.
bool LoadLanguageFile(const QString &Path);

// Every named text := its value in LanguageStrings. A text the file lacks is
// empty, but for the texts added after the original ones (OriginalTextCount),
// which stay English.
// Until a language file has been read the built-in English texts stay, so a
// start without the current language's file still shows words.
void LoadLanguageTexts();

// Path itself when it exists, else the entry of its folder whose name equals
// its file name without regard to case, else an empty text.
QString FindFileNoCase(const QString &Path);

// True when FindFileNoCase finds a regular file (or a link to one) for Path:
// the test for offering or choosing a language.
bool LanguageFileExists(const QString &Path);

// The lines of a text file: the byte-order mark chooses UTF-8, UTF-16LE or
// UTF-16BE (no mark: UTF-8) and is skipped; lines end with CR LF, LF or CR,
// and an end after the last line starts no further line. DecoderFlags decide
// the rest: with ConvertInitialBom a second mark stays as U+FEFF and bytes
// cut off at the end are dropped; with Stateless a second mark is dropped
// and cut-off bytes become U+FFFD.
QStringList DecodeTextLines(const QByteArray &Bytes, QStringConverter::Flags DecoderFlags);
