/*
 * Chooses the code page that text is exchanged in and converts through it. AnsiCodePage keeps the
 * chosen page under a mutex and fills it at first use from SystemAnsiCodePage, unless
 * SetAnsiCodePage has set one. AnsiToText, TextToAnsi and CharsNotInCodePage all read the page
 * from there and pass it to DecodeAnsi and EncodeAnsi. PageNumbers maps page names to Windows'
 * numbers in both directions.
 */
#include "common/ansi_text.h"

#include <mutex>

#include <QRegularExpression>

#include "common/ansi_codec.h"

namespace {

std::mutex g_pageLock;
QByteArray g_page;

struct TPageNumber {
    const char *Name;
    unsigned Number;
};

// The pages AnsiCodePageForLocale names, with Windows' numbers for them.
constexpr TPageNumber PageNumbers[] = {
    {"WINDOWS-1250", 1250}, {"WINDOWS-1251", 1251}, {"WINDOWS-1252", 1252}, {"WINDOWS-1253", 1253},
    {"WINDOWS-1254", 1254}, {"WINDOWS-1255", 1255}, {"WINDOWS-1256", 1256}, {"WINDOWS-1257", 1257},
    {"WINDOWS-1258", 1258}, {"GBK", 936},           {"BIG5", 950},          {"CP932", 932},
    {"CP949", 949},         {"WINDOWS-874", 874},
};

} // namespace

QByteArray AnsiCodePageForLocale(const QString &LocaleName)
{
    QString name = LocaleName;
    // Windows' "cs-CZ" and POSIX "cs_CZ.UTF-8@euro" both become "cs_CZ". The dash turns into an
    // underscore, and everything from the first dot or at sign is cut.
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const int cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    // The language is the text before the first underscore, lower-cased, and the country is the
    // text after it. With no underscore the country is empty, so plain "zh" gives GBK.
    const QString lang = name.section(QLatin1Char('_'), 0, 0).toLower();
    const QString country = name.section(QLatin1Char('_'), 1, 1).toUpper();
    if (lang == u"cs" || lang == u"sk" || lang == u"pl" || lang == u"hu" || lang == u"hr"
        || lang == u"sl" || lang == u"ro" || lang == u"bs" || lang == u"sq")
        return "WINDOWS-1250";
    if (lang == u"ru" || lang == u"uk" || lang == u"be" || lang == u"bg" || lang == u"mk"
        || lang == u"sr")
        return "WINDOWS-1251";
    if (lang == u"el")
        return "WINDOWS-1253";
    if (lang == u"tr" || lang == u"az")
        return "WINDOWS-1254";
    if (lang == u"he")
        return "WINDOWS-1255";
    if (lang == u"ar" || lang == u"fa")
        return "WINDOWS-1256";
    if (lang == u"et" || lang == u"lv" || lang == u"lt")
        return "WINDOWS-1257";
    if (lang == u"vi")
        return "WINDOWS-1258";
    if (lang == u"th")
        return "WINDOWS-874";
    if (lang == u"zh")
        return (country == u"TW" || country == u"HK" || country == u"MO") ? "BIG5" : "GBK";
    if (lang == u"ja")
        return "CP932";
    if (lang == u"ko")
        return "CP949";
    // Any language not listed, including an empty name, gets WINDOWS-1252.
    return "WINDOWS-1252";
}

QByteArray ChooseWindowsCodePage(unsigned SystemPage, unsigned LocalePage, const QString &SystemLocaleName)
{
    // A system page missing from the table (65001, for instance) gives an empty name and falls
    // through to the locale's page, then to the language's page.
    QByteArray page = CodePageName(SystemPage);
    if (page.isEmpty())
        page = CodePageName(LocalePage);
    if (page.isEmpty())
        page = AnsiCodePageForLocale(SystemLocaleName);
    return page;
}

QByteArray AnsiCodePage()
{
    std::lock_guard<std::mutex> lock(g_pageLock);
    // An empty value means no page has been chosen yet, so it is chosen here once and kept.
    if (g_page.isEmpty())
        g_page = SystemAnsiCodePage();
    return g_page;
}

void SetAnsiCodePage(const QByteArray &IconvName)
{
    std::lock_guard<std::mutex> lock(g_pageLock);
    // The name is taken as it is, with no check against the table.
    g_page = IconvName;
}

unsigned WindowsCodePage(const QByteArray &Page)
{
    // Matching is exact and case-sensitive against the upper-case names in PageNumbers.
    for (const TPageNumber &p : PageNumbers)
        if (Page == p.Name)
            return p.Number;
    return 0;
}

QByteArray CodePageName(unsigned WindowsNumber)
{
    for (const TPageNumber &p : PageNumbers)
        if (WindowsNumber == p.Number)
            return p.Name;
    return QByteArray();
}

bool IsSingleBytePage(const QByteArray &Page)
{
    // The "WINDOWS-" prefix also covers WINDOWS-874. The "CP125" prefix accepts the CP-style
    // spelling of the 125x pages.
    return Page.startsWith("WINDOWS-") || Page.startsWith("CP125");
}

QString CharsNotInCodePage(const QString &Text)
{
    const QByteArray page = AnsiCodePage();
    // If a round trip through the page changes nothing, every character fits, and the
    // per-character scan below is skipped.
    if (DecodeAnsi(page, EncodeAnsi(page, Text)) == Text)
        return QString();
    QString missing;
    for (qsizetype i = 0; i < Text.size();) {
        // A surrogate pair is tested and listed as one character, never as two halves.
        const qsizetype width = Text.at(i).isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QString one = Text.mid(i, width);
        // The contains check lists each missing character once, in order of first appearance.
        if (DecodeAnsi(page, EncodeAnsi(page, one)) != one && !missing.contains(one))
            missing += one;
        i += width;
    }
    return missing;
}

QString AnsiToText(const QByteArray &Bytes)
{
    // Empty input returns at once without converting.
    if (Bytes.isEmpty())
        return QString();
    return DecodeAnsi(AnsiCodePage(), Bytes);
}

QByteArray TextToAnsi(const QString &Text)
{
    if (Text.isEmpty())
        return QByteArray();
    return EncodeAnsi(AnsiCodePage(), Text);
}
