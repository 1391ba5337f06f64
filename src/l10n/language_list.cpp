#include "l10n/language_list.h"

#include <QByteArray>
#include <QtGlobal>

int LanguageIndex = 0;

const QStringList &LanguageList()
{
    static const QStringList List{
        QStringLiteral("ENU"), QStringLiteral("CHS"), QStringLiteral("CHT"), QStringLiteral("DEU"),
        QStringLiteral("ESP"), QStringLiteral("FRA"), QStringLiteral("ITA"), QStringLiteral("PTG"),
        QStringLiteral("RUS"), QStringLiteral("TRK"), QStringLiteral("SKY"), QStringLiteral("CSY"),
    };
    return List;
}

int FindLanguage(QStringView Code)
{
    const QStringList &List = LanguageList();
    for (int i = 0; i < List.size(); ++i)
        if (List[i].compare(Code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GetLanguageCode()
{
    const QStringList &List = LanguageList();
    if (LanguageIndex < 0 || LanguageIndex >= List.size())
        return List.first();
    return List[LanguageIndex];
}

QString LanguageCodeForLocale(QStringView LocaleName)
{
    // language[_territory][.codeset][@modifier]
    QStringView Name = LocaleName;
    for (qsizetype i = 0; i < Name.size(); ++i)
        if (Name[i] == QLatin1Char('.') || Name[i] == QLatin1Char('@')) {
            Name = Name.left(i);
            break;
        }
    const qsizetype Sep = Name.indexOf(QLatin1Char('_'));
    const QString Language = (Sep >= 0 ? Name.left(Sep) : Name).toString().toLower();
    const QString Territory = Sep >= 0 ? Name.mid(Sep + 1).toString().toUpper() : QString();

    struct Entry {
        const char *Language;
        const char *Code;
    };
    static const Entry Plain[] = {
        {"en", "ENU"}, {"de", "DEU"}, {"fr", "FRA"}, {"es", "ESP"}, {"it", "ITA"}, {"pt", "PTG"},
        {"ru", "RUS"}, {"tr", "TRK"}, {"sk", "SKY"}, {"cs", "CSY"},
    };
    for (const Entry &E : Plain)
        if (Language == QLatin1String(E.Language))
            return QLatin1String(E.Code);
    if (Language == QLatin1String("zh")) {
        if (Territory == QLatin1String("CN") || Territory == QLatin1String("SG"))
            return QStringLiteral("CHS");
        if (Territory == QLatin1String("TW") || Territory == QLatin1String("HK") || Territory == QLatin1String("MO"))
            return QStringLiteral("CHT");
    }
    return QString();
}

QString LocaleLanguageCode()
{
    QString Name;
    const QString Language = qEnvironmentVariable("LANGUAGE");
    for (const QString &Entry : Language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        Name = Entry;
        break;
    }
    for (const char *Variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!Name.isEmpty())
            break;
        Name = qEnvironmentVariable(Variable);
    }
    return LanguageCodeForLocale(Name);
}

int SystemLanguageIndex()
{
    const QString Code = LocaleLanguageCode();
    return Code.isEmpty() ? -1 : FindLanguage(Code);
}

void BuildLanguageList()
{
    const int Index = SystemLanguageIndex();
    LanguageIndex = Index < 0 ? 0 : Index;
}
