/*
 * Converts between row lists and CSV text. FormatCsv quotes only the fields that need it, joins
 * fields with commas and ends each row with CR LF; WriteCsvFile passes those bytes to
 * SaveFileAtomic. ParseCsv runs a character-by-character state machine over the decoded text, and
 * ReadCsvFile feeds it the bytes of a user file. The separator is chosen once from the first line
 * and then applies to every line. CsvFileDialog builds the open and save dialog options and adds
 * an all-files filter only for opening.
 */
#include "workspace/csv_file.h"

#include <QDir>

#include "common/errors.h"
#include "common/prompts.h"
#include "common/save_file.h"
#include "common/user_file.h"
#include "l10n/language_str.h"

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// A field is quoted when it has whitespace at either end, or contains either separator, a quote, a
// CR or an LF. ';' counts even though the writer joins with ',', because the reader may take ';'
// as the separator. An empty field is written bare.
bool NeedsQuotes(const QString &Field)
{
    if (Field.isEmpty())
        return false;
    if (Field.front().isSpace() || Field.back().isSpace())
        return true;
    for (const QChar c : Field)
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n'))
            return true;
    return false;
}

// The separator of the first line: the first "," or ";" outside quotes.
QChar DetectSeparator(const QString &Text)
{
    // A quote toggles the quoted state, so a doubled quote flips it twice and changes nothing. In
    // "a"",b" the comma is still inside quotes and is skipped.
    bool quoted = false;
    for (const QChar c : Text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';')))
            return c;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
    }
    // Detection stops at the first line end outside quotes. A first line with no separator, such
    // as a one-column file, falls back to a comma.
    return QLatin1Char(',');
}

} // namespace

QByteArray FormatCsv(const QList<QStringList> &Rows)
{
    QString text;
    for (const QStringList &row : Rows) {
        QStringList fields;
        for (const QString &field : row) {
            // Inner quotes are doubled: a"b is written as "a""b".
            if (NeedsQuotes(field))
                fields << QLatin1Char('"') + QString(field).replace(QLatin1String("\""), QLatin1String("\"\""))
                        + QLatin1Char('"');
            else
                fields << field;
        }
        // Every row ends in CR LF, including the last. An empty Rows list therefore yields only
        // the mark.
        text += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return Bom + text.toUtf8();
}

void WriteCsvFile(const QString &FileName, const QList<QStringList> &Rows)
{
    SaveFileAtomic(FormatCsv(Rows), FileName);
}

QList<TCsvRow> ParseCsv(const QByteArray &Data)
{
    // The mark is removed only when the data starts with it; the rest is decoded as UTF-8 either
    // way.
    QString text = QString::fromUtf8(Data.startsWith(Bom) ? Data.mid(Bom.size()) : Data);
    const QChar separator = DetectSeparator(text);
    QList<TCsvRow> rows;
    TCsvRow row;
    QString field;
    // quoted means inside an open quoted section. wasQuoted means the current field already had
    // one, so a later quote is plain text. line counts physical lines, including those inside
    // quoted fields, so row lines and error lines match the file.
    bool quoted = false;
    bool wasQuoted = false;
    int line = 1;
    int quoteLine = 0;
    row.Line = 1;
    auto endField = [&] {
        row.Fields << field;
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A row of one empty field is dropped, even when that field was written as "". A line
        // holding only "," gives two empty fields and is kept.
        const bool blank = row.Fields.size() == 1 && row.Fields.first().isEmpty();
        if (!blank)
            rows << row;
        row = TCsvRow();
        // The caller has already advanced line, so the next row starts on the following line.
        row.Line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote adds one quote to the field. A single quote
                // closes the section.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // An LF inside quotes stays in the field and is counted, so later rows keep
                // correct line numbers. A lone CR inside quotes is kept but not counted.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted section only at the very start of a field. In ab"c, or after a
        // closed section as in "x"y, it is kept as a character, giving ab"c and xy.
        if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is one line end, and a lone CR or a lone LF also ends the row.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++line;
            endRow();
        } else {
            field += c;
        }
    }
    // The error names the line on which the unclosed quote opened, not the last line.
    if (quoted)
        throw EFileError(Txt::APP_CsvQuoteNotClosed.arg(quoteLine));
    // A last row without a line end is still stored. When the text ends right after a line end,
    // nothing is pending and no extra row is added.
    if (!field.isEmpty() || !row.Fields.isEmpty() || wasQuoted)
        endRow();
    return rows;
}

QList<TCsvRow> ReadCsvFile(const QString &FileName)
{
    QByteArray data;
    QString error;
    if (!ReadUserFile(FileName, QStringLiteral("a CSV file"), data, error)) {
        // A failure that gives no reason of its own is reported as no such file, naming the path
        // with native separators.
        if (error.isEmpty())
            error = Txt::APP_NoSuchFile.arg(QDir::toNativeSeparators(FileName));
        throw EFileError(error);
    }
    return ParseCsv(data);
}

TFileDialogOptions CsvFileDialog(const QString &Title, bool Save)
{
    TFileDialogOptions dialog;
    dialog.Title = Title;
    const QString csv = QStringLiteral("%1 (*.csv)|*.csv").arg(Txt::Label_FilterCsvFile);
    // Saving offers only the CSV filter; opening also offers all files.
    dialog.Filter = Save ? csv : csv + QStringLiteral("|%1 (*.*)|*.*").arg(Txt::Label_FilterAllFiles);
    dialog.DefaultExt = QStringLiteral("*.csv");
    // The file must exist when opening; overwriting is confirmed when saving.
    dialog.MustExist = !Save;
    dialog.ConfirmOverwrite = Save;
    return dialog;
}
