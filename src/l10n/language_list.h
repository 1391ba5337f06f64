#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The language codes the program knows, in a fixed order; position 0
// ("ENU") is the fallback.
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
