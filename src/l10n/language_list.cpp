/*
 * Holds the fixed table of languages, derives the list of codes from it, and maps the user's
 * locale settings to a position in that list. BuildLanguageList runs LocaleLanguageCode, then
 * LanguageCodeForLocale, then FindLanguage, and stores the result in the shared LanguageIndex.
 * GetLanguageCode reads LanguageIndex back and falls back to the first entry. The table and the
 * code list are function-local statics built on first call, so both keep one order.
 */
#include "l10n/language_list.h"

#include <QByteArray>
#include <QtGlobal>

#include "common/platform.h"

int LanguageIndex = 0;

const std::vector<TLanguage> &Languages()
{
    static const std::vector<TLanguage> list{
        {"ENU", "English", QStringLiteral("English"), "en", {}},
        {"CHS", "ChineseSimplified", QStringLiteral("简体中文"), "zh", {QStringLiteral("CN"), QStringLiteral("SG")}},
        {"CHT", "ChineseTraditional", QStringLiteral("繁體中文"), "zh",
         {QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")}},
        {"DEU", "German", QStringLiteral("Deutsch"), "de", {}},
        {"ESP", "Spanish", QStringLiteral("Español"), "es", {}},
        {"FRA", "French", QStringLiteral("Français"), "fr", {}},
        {"ITA", "Italian", QStringLiteral("Italiano"), "it", {}},
        {"PTG", "Portuguese", QStringLiteral("Português"), "pt", {}},
        {"RUS", "Russian", QStringLiteral("Русский"), "ru", {}},
        {"TRK", "Turkish", QStringLiteral("Türkçe"), "tr", {}},
        {"SKY", "Slovak", QStringLiteral("Slovenčina"), "sk", {}},
        {"CSY", "Czech", QStringLiteral("Čeština"), "cs", {}},
    };
    return list;
}

const QStringList &LanguageList()
{
    static const QStringList list = [] {
        QStringList codes;
        for (const TLanguage &language : Languages())
            codes << QLatin1String(language.Code);
        return codes;
    }();
    return list;
}

int FindLanguage(QStringView Code)
{
    const QStringList &list = LanguageList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(Code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GetLanguageCode()
{
    const QStringList &list = LanguageList();
    if (LanguageIndex < 0 || LanguageIndex >= list.size())
        return list.first();
    return list[LanguageIndex];
}

QString LanguageCodeForLocale(QStringView LocaleName)
{
    // language[_territory][.codeset][@modifier]
    QStringView name = LocaleName;
    // The codeset and modifier are cut first: "de_DE.UTF-8" becomes "de_DE" and "sr@latin" becomes
    // "sr". The territory test below then sees only the letters after "_".
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == QLatin1Char('.') || name[i] == QLatin1Char('@')) {
            name = name.left(i);
            break;
        }
    const qsizetype sep = name.indexOf(QLatin1Char('_'));
    // The language is lowered and the territory raised to fit the table's Locale and Territories.
    // "zh_tw" gives "zh" and "TW", which passes over CHS and picks CHT. A bare "zh" has an empty
    // territory that no list holds, so it maps to nothing. "C" and "POSIX" also match nothing, and
    // the result is an empty text.
    const QString language = (sep >= 0 ? name.left(sep) : name).toString().toLower();
    const QString territory = sep >= 0 ? name.mid(sep + 1).toString().toUpper() : QString();

    for (const TLanguage &entry : Languages())
        if (language == QLatin1String(entry.Locale)
            && (entry.Territories.isEmpty() || entry.Territories.contains(territory)))
            return QLatin1String(entry.Code);
    return QString();
}

QString LocaleLanguageCode()
{
    QString name;
    const QString language = qEnvironmentVariable("LANGUAGE");
    // Only the first non-empty entry of LANGUAGE counts. For "xx:de" the result is empty, not DEU,
    // and LC_ALL and the rest are never read because name is already set.
    for (const QString &entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        name = entry;
        break;
    }
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!name.isEmpty())
            break;
        name = qEnvironmentVariable(variable);
    }
    // The platform's locale name decides only when none of the four variables holds a value.
    if (name.isEmpty())
        name = UserLocaleName();
    return LanguageCodeForLocale(name);
}

int SystemLanguageIndex()
{
    const QString code = LocaleLanguageCode();
    return code.isEmpty() ? -1 : FindLanguage(code);
}

void BuildLanguageList()
{
    const int index = SystemLanguageIndex();
    // A locale with no listed language falls back to position 0.
    LanguageIndex = index < 0 ? 0 : index;
}
