#include "common/ansi_codec.h"

#include <array>
#include <mutex>

#include <windows.h>

#include "common/ansi_text.h"

namespace {

// Windows' tables give the undefined bytes of the 125x pages the control
// code point of their value, which is already the rule; asking with
// MB_ERR_INVALID_CHARS also keeps a byte the table refuses.
char16_t DecodeOne(UINT Page, const char *Bytes, int Len, bool &Ok)
{
    wchar_t out[2] = {};
    Ok = ::MultiByteToWideChar(Page, MB_ERR_INVALID_CHARS, Bytes, Len, out, 2) == 1;
    return char16_t(out[0]);
}

// One table for each single-byte page, made at first use.
const std::array<char16_t, 256> &SingleByteTable(UINT Page)
{
    static std::mutex lock;
    static std::array<std::array<char16_t, 256>, 10> tables;
    static std::array<bool, 10> made {};
    // 1250 to 1258, and 874 in the last slot.
    const std::size_t slot = Page >= 1250 && Page <= 1258 ? Page - 1250 : 9;
    std::lock_guard guard(lock);
    if (!made[slot]) {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            bool ok = false;
            const char16_t ch = DecodeOne(Page, &byte, 1, ok);
            tables[slot][std::size_t(b)] = ok ? ch : char16_t(b);
        }
        made[slot] = true;
    }
    return tables[slot];
}

UINT PageNumber(const QByteArray &Page)
{
    const unsigned n = WindowsCodePage(Page);
    return n ? UINT(n) : 1252;
}

} // namespace

QByteArray SystemAnsiCodePage()
{
    DWORD localePage = 0;
    if (!::GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&localePage), sizeof localePage / sizeof(wchar_t)))
        localePage = 0;
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (!::GetSystemDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH))
        name[0] = L'\0';
    return ChooseWindowsCodePage(::GetACP(), localePage, QString::fromWCharArray(name));
}

QString DecodeAnsi(const QByteArray &Page, const QByteArray &Bytes)
{
    const UINT cp = PageNumber(Page);
    QString text;
    text.reserve(Bytes.size());
    if (IsSingleBytePage(Page)) {
        const std::array<char16_t, 256> &table = SingleByteTable(cp);
        for (const char b : Bytes)
            text.append(QChar(table[static_cast<unsigned char>(b)]));
        return text;
    }
    const qsizetype n = Bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(Bytes[i]);
        bool ok = false;
        if (b >= 0x80 && i + 1 < n && ::IsDBCSLeadByteEx(cp, b)) {
            const char16_t ch = DecodeOne(cp, Bytes.constData() + i, 2, ok);
            if (ok) {
                text.append(QChar(ch));
                i += 2;
                continue;
            }
        }
        const char16_t ch = DecodeOne(cp, Bytes.constData() + i, 1, ok);
        // A lone lead byte "converts" to the default character: keep it.
        text.append(QChar(ok && !(b >= 0x80 && ::IsDBCSLeadByteEx(cp, b)) ? ch : char16_t(b)));
        ++i;
    }
    return text;
}

QByteArray EncodeAnsi(const QByteArray &Page, const QString &Text)
{
    const UINT cp = PageNumber(Page);
    const bool singleByte = IsSingleBytePage(Page);
    QByteArray out;
    out.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t ch = Text.at(i).unicode();
        const int width = QChar::isHighSurrogate(ch) && i + 1 < n && Text.at(i + 1).isLowSurrogate() ? 2 : 1;
        if (ch < 0x80) {
            out.append(char(ch));
            ++i;
            continue;
        }
        char bytes[8];
        BOOL usedDefault = FALSE;
        // No best fit: "Ā" must not quietly become "A".
        const int got = ::WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(Text.utf16() + i),
                                              width, bytes, sizeof bytes, nullptr, &usedDefault);
        if (got > 0 && !usedDefault) {
            out.append(bytes, got);
        } else if (singleByte && width == 1 && ch < 0x100 && SingleByteTable(cp)[ch] == ch) {
            out.append(char(ch)); // the inverse of DecodeAnsi for undefined bytes
        } else {
            out.append('?');
        }
        i += width;
    }
    return out;
}
