#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

// A language the program knows, all that is known of it in one row: its
// code (the file "Language." + code), its name in English (the language
// menu's item is MM_Setting_Language_ + Name), its name in itself (the
// item's text, so a user who cannot read the current language still finds
// their own), and the POSIX locales that choose it (language, and the
// territories when only some of them do).
struct TLanguage {
    const char *Code;
    const char *Name;
    QString OwnName;
    const char *Locale;
    QStringList Territories;
};

// In a fixed order; position 0 ("ENU") is the fallback.
const std::vector<TLanguage> &Languages();

// The codes of Languages(), in its order.
const QStringList &LanguageList();

// Position of the current language in LanguageList.
extern int LanguageIndex;

// Position of Code in LanguageList, compared without regard to case, or -1.
int FindLanguage(QStringView Code);

// The code at LanguageIndex ("ENU" when the index is out of range).
QString GetLanguageCode();

// Code of LanguageList for a POSIX locale name such as "de_DE.UTF-8" or
// "zh_TW", or an empty text for "C", "POSIX" and languages not in the list.
QString LanguageCodeForLocale(QStringView LocaleName);

// The user's locale as a language code: the first non-empty of LANGUAGE (its
// first entry), LC_ALL, LC_MESSAGES and LANG, mapped by LanguageCodeForLocale.
QString LocaleLanguageCode();

// Position of the user's locale language in LanguageList, or -1.
int SystemLanguageIndex();

// Start-up step 1: LanguageIndex := SystemLanguageIndex, or 0 when that is -1.
void BuildLanguageList();
