#include "workspace/custom_label.h"

#include <QFile>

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
    QFile file(FileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return CusLabelLines(file.readAll());
}

QString CustomLabel(const std::optional<QStringList> &CusLabelList, const QString &Value)
{
    if (!CusLabelList)
        return Value;
    for (const QString &line : *CusLabelList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(Value, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return Value;
}
