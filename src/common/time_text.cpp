#include "common/time_text.h"

#include <algorithm>
#include <cstring>

#include <QList>

namespace {

// A run of one format letter (Field set), or text between them: separators,
// blanks and quoted text as written.
struct TFormatPart {
    QString Text;
    QChar Field;
};

QList<TFormatPart> SplitTimeFormat(const QString &Format)
{
    QList<TFormatPart> parts;
    auto addText = [&parts](const QString &Text) {
        if (!parts.isEmpty() && parts.last().Field.isNull())
            parts.last().Text += Text;
        else
            parts.append({Text, QChar()});
    };
    const QChar quote = QLatin1Char('\'');
    for (qsizetype i = 0; i < Format.size();) {
        const QChar c = Format.at(i);
        qsizetype end = i + 1;
        if (c == quote) {
            // To the closing quote; two quotes inside stand for one.
            while (end < Format.size() && !(Format.at(end) == quote && (end + 1 == Format.size() || Format.at(end + 1) != quote)))
                end += Format.at(end) == quote ? 2 : 1;
            end = std::min(end + 1, Format.size());
            addText(Format.mid(i, end - i));
        } else if (c.isLetter()) {
            while (end < Format.size() && Format.at(end) == c)
                ++end;
            parts.append({Format.mid(i, end - i), c});
        } else {
            addText(QString(c));
        }
        i = end;
    }
    return parts;
}

bool IsField(const TFormatPart &Part, const char *Letters)
{
    return !Part.Field.isNull() && std::strchr(Letters, Part.Field.toLatin1()) != nullptr;
}

} // namespace

QString ExportTimeFormat(const QString &LongFormat)
{
    QList<TFormatPart> parts = SplitTimeFormat(LongFormat);
    // The zone goes with the blanks on one side of it.
    for (qsizetype i = 0; i < parts.size();) {
        if (parts[i].Field != QLatin1Char('t')) {
            ++i;
            continue;
        }
        parts.removeAt(i);
        if (i > 0 && parts[i - 1].Field.isNull() && !parts[i - 1].Text.isEmpty() && parts[i - 1].Text.back().isSpace()) {
            QString &text = parts[i - 1].Text;
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
        } else if (i < parts.size() && parts[i].Field.isNull()) {
            QString &text = parts[i].Text;
            while (!text.isEmpty() && text.front().isSpace())
                text.remove(0, 1);
        }
    }

    const auto isMinutes = [](const TFormatPart &Part) { return IsField(Part, "m"); };
    const auto minutes = std::find_if(parts.rbegin(), parts.rend(), isMinutes);
    const auto hours = std::find_if(parts.begin(), parts.end(), [](const TFormatPart &Part) { return IsField(Part, "hH"); });
    if (minutes == parts.rend() || hours == parts.end())
        return QStringLiteral("HH:mm:ss");
    if (std::none_of(parts.begin(), parts.end(), [](const TFormatPart &Part) { return IsField(Part, "s"); })) {
        // Seconds after the minutes, with the separator between hours and minutes.
        const qsizetype at = parts.size() - (minutes - parts.rbegin());
        QString separator = QStringLiteral(":");
        const qsizetype between = hours - parts.begin() + 1;
        if (between < at - 1 && parts[between].Field.isNull() && parts[between].Text.size() == 1)
            separator = parts[between].Text;
        parts.insert(at, {QStringLiteral("ss"), QLatin1Char('s')});
        parts.insert(at, {separator, QChar()});
    }

    QString format;
    for (const TFormatPart &part : parts)
        format += part.Text;
    return format.trimmed();
}

QString ExportTimeText(const QTime &Time, const QLocale &Locale)
{
    // Grids ask for every row they paint: the format is worked out once per
    // locale, known by both its names: the C locale and en_US are both "en"
    // in BCP 47, and a script ("zh-Hant") shows only there.
    thread_local QString cachedLocale;
    thread_local QString cachedFormat;
    const QString locale = Locale.name() + QLatin1Char('/') + Locale.bcp47Name();
    if (cachedFormat.isEmpty() || cachedLocale != locale) {
        cachedLocale = locale;
        cachedFormat = ExportTimeFormat(Locale.timeFormat(QLocale::LongFormat));
    }
    return Locale.toString(Time, cachedFormat);
}
