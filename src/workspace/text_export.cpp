/*
 * Turns rows of fields into tab-separated UTF-8 text with one CR LF line each, writes that text
 * through SaveFileAtomic, and builds the save dialog that export commands show.
 */
#include "workspace/text_export.h"

#include "common/save_file.h"
#include "l10n/language_str.h"

QByteArray FormatExportText(const QList<QStringList> &Lines)
{
    QByteArray out;
    for (const QStringList &fields : Lines) {
        out += fields.join(QLatin1Char('\t')).toUtf8();
        // Added after every line, the last too, so an empty list of lines gives an empty array.
        out += "\r\n";
    }
    return out;
}

void WriteExportFile(const QString &FileName, const QList<QStringList> &Lines)
{
    SaveFileAtomic(FormatExportText(Lines), FileName);
}

TFileDialogOptions ExportFileDialog(const QString &Title)
{
    TFileDialogOptions dialog;
    dialog.Title = Title;
    dialog.Filter = Txt::Label_FilterTextFile + QStringLiteral("|*.TXT");
    dialog.DefaultExt = QStringLiteral("*.TXT");
    // Results are cheap to make again; another file of that name may not be.
    dialog.ConfirmOverwrite = true;
    return dialog;
}
