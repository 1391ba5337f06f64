/*
 * Reads CusLabel.ini from the program's folder and looks up replacement texts in it.
 * LoadCusLabelList decodes the file into lines once, and CustomLabel scans those lines on each
 * lookup.
 */
#include "workspace/custom_label.h"

#include <cstdio>

#include "common/user_file.h"
#include "common/utility.h"
#include "l10n/language_file.h"

QString CusLabelFileName()
{
    return AppPath() + QStringLiteral("CusLabel.ini");
}

QStringList CusLabelLines(const QByteArray &Bytes)
{
    return DecodeTextLines(Bytes, QStringConverter::Flag::Stateless);
}

std::optional<QStringList> LoadCusLabelList(const QString &FileName)
{
    QByteArray bytes;
    QString error;
    // Every read failure gives no list, so CustomLabel then returns texts unchanged. Only a
    // failure that carries a reason is printed.
    if (!ReadUserFile(FileName, QStringLiteral("a text file"), bytes, error)) {
        // Skipped like a missing file; the installer learns why.
        if (!error.isEmpty())
            std::fprintf(stderr, "%s It is skipped.\n", qPrintable(error));
        return std::nullopt;
    }
    return CusLabelLines(bytes);
}

QString CustomLabel(const std::optional<QStringList> &CusLabelList, const QString &Value)
{
    if (!CusLabelList)
        return Value;
    for (const QString &line : *CusLabelList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The name ends at the first '=', so a value may itself contain '=', and lines without '='
        // are ignored. For example, "vzr=Door A" turns "VZR" into "Door A".
        if (eq >= 0 && QStringView(line).left(eq).compare(Value, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return Value;
}
