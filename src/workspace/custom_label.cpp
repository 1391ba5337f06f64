#include "workspace/custom_label.h"

#include <QFile>
#include <QStringDecoder>

#include "common/utility.h"

QString CusLabelFileName()
{
    return AppPath() + QStringLiteral("CusLabel.ini");
}

QStringList CusLabelLines(const QByteArray &Bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype mark = 0;
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        mark = 3;
    } else if (Bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        mark = 2;
    } else if (Bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        mark = 2;
    }
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    QString text = decode(QByteArrayView(Bytes).sliced(mark));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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
