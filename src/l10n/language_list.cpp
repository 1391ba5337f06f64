#include "l10n/language_list.h"

#include <QByteArray>
#include <QtGlobal>

#include "common/platform.h"

int LanguageIndex = 0;

const QStringList &LanguageList()
{
    static const QStringList list{
        QStringLiteral("ENU"), QStringLiteral("CHS"), QStringLiteral("CHT"), QStringLiteral("DEU"),
        QStringLiteral("ESP"), QStringLiteral("FRA"), QStringLiteral("ITA"), QStringLiteral("PTG"),
        QStringLiteral("RUS"), QStringLiteral("TRK"), QStringLiteral("SKY"), QStringLiteral("CSY"),
    };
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
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == QLatin1Char('.') || name[i] == QLatin1Char('@')) {
            name = name.left(i);
            break;
        }
    const qsizetype sep = name.indexOf(QLatin1Char('_'));
    const QString language = (sep >= 0 ? name.left(sep) : name).toString().toLower();
    const QString territory = sep >= 0 ? name.mid(sep + 1).toString().toUpper() : QString();

    struct TEntry {
        const char *Language;
        const char *Code;
    };
    static const TEntry plain[] = {
        {"en", "ENU"}, {"de", "DEU"}, {"fr", "FRA"}, {"es", "ESP"}, {"it", "ITA"}, {"pt", "PTG"},
        {"ru", "RUS"}, {"tr", "TRK"}, {"sk", "SKY"}, {"cs", "CSY"},
    };
    for (const TEntry &e : plain)
        if (language == QLatin1String(e.Language))
            return QLatin1String(e.Code);
    if (language == QLatin1String("zh")) {
        if (territory == QLatin1String("CN") || territory == QLatin1String("SG"))
            return QStringLiteral("CHS");
        if (territory == QLatin1String("TW") || territory == QLatin1String("HK") || territory == QLatin1String("MO"))
            return QStringLiteral("CHT");
    }
    return QString();
}

QString LocaleLanguageCode()
{
    QString name;
    const QString language = qEnvironmentVariable("LANGUAGE");
    for (const QString &entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        name = entry;
        break;
    }
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!name.isEmpty())
            break;
        name = qEnvironmentVariable(variable);
    }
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
    LanguageIndex = index < 0 ? 0 : index;
}
