/*
 * Converts between a named code page and UTF-16LE with iconv, caching one converter per thread and
 * direction. DecodeAnsi and EncodeAnsi pass their input to Convert, which stops at the first
 * character iconv refuses. The caller then writes a substitute: the byte's own value when
 * decoding, and the byte itself or "?" when encoding. It then skips that character, resets the
 * converter's shift state and resumes. If iconv cannot open the page, both fall back to Latin-1.
 */
#include "common/ansi_codec.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "common/ansi_text.h"

namespace {

QByteArray LocaleFromEnvironment()
{
    // The first non-empty variable wins, so LC_ALL overrides LC_CTYPE, which overrides LANG. The
    // result is empty when none of them is set.
    for (const char *var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty())
            return v;
    }
    return QByteArray();
}

// True when the single byte b has no character in the code page.
bool ByteUndefined(const QByteArray &page, unsigned char b)
{
    // A separate converter is opened here, so the per-thread cached one keeps its state. A page
    // that iconv cannot open counts as defined, and the character becomes "?".
    iconv_t cd = iconv_open("UTF-16LE", page.constData());
    if (cd == iconv_t(-1))
        return false;
    char in[1] = {char(b)};
    char out[8];
    char *ip = in;
    char *op = out;
    size_t il = 1;
    size_t ol = sizeof out;
    // Any failure counts, whether the byte is invalid (EILSEQ) or incomplete (EINVAL, a lone lead
    // byte).
    const bool undefined = iconv(cd, &ip, &il, &op, &ol) == size_t(-1);
    iconv_close(cd);
    return undefined;
}

// One converter per thread and direction; iconv_t is not thread-safe.
struct Converter {
    QByteArray page;
    iconv_t handle = iconv_t(-1);
    ~Converter()
    {
        if (handle != iconv_t(-1))
            iconv_close(handle);
    }
    iconv_t Get(const QByteArray &wanted, const char *to, const char *from)
    {
        // The handle is reused only while the page is unchanged. The direction is not compared,
        // because each thread_local instance always serves one direction.
        if (handle != iconv_t(-1) && page == wanted)
            return handle;
        if (handle != iconv_t(-1))
            iconv_close(handle);
        page = wanted;
        // A failed open leaves handle at -1, so the next call tries again.
        handle = iconv_open(to, from);
        return handle;
    }
};

// Converts one run; returns false at an unconvertible input character after
// consuming what could be converted.
bool Convert(iconv_t cd, const char *&in, size_t &inLeft, QByteArray &out)
{
    char buf[512];
    while (inLeft > 0) {
        char *o = buf;
        size_t oLeft = sizeof buf;
        // On E2BIG the 512-byte buffer is full; its content has been appended, so the loop goes
        // round with an empty buffer. Any other error leaves in pointing at the refused character.
        const size_t r = iconv(cd, const_cast<char **>(&in), &inLeft, &o, &oLeft);
        out.append(buf, int(o - buf));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            return false;
        }
    }
    char *o = buf;
    size_t oLeft = sizeof buf;
    // The flush call writes out any closing shift sequence that a stateful encoding still holds.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, int(o - buf));
    return true;
}

} // namespace

QByteArray SystemAnsiCodePage()
{
    return AnsiCodePageForLocale(QString::fromLatin1(LocaleFromEnvironment()));
}

QString DecodeAnsi(const QByteArray &page, const QByteArray &Bytes)
{
    thread_local Converter conv;
    iconv_t cd = conv.Get(page, "UTF-16LE", page.constData());
    if (cd == iconv_t(-1))
        return QString::fromLatin1(Bytes);
    QByteArray out;
    const char *in = Bytes.constData();
    size_t left = size_t(Bytes.size());
    // For example, a trailing lead byte 0x81 in a double-byte page fails as incomplete. It becomes
    // U+0081, and conversion resumes after it.
    while (!Convert(cd, in, left, out)) {
        // Undefined byte, or a lead byte without its trail: keep the value.
        const char16_t keep = char16_t(static_cast<unsigned char>(*in));
        out.append(reinterpret_cast<const char *>(&keep), 2);
        ++in;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return QString(reinterpret_cast<const QChar *>(out.constData()), int(out.size() / 2));
}

QByteArray EncodeAnsi(const QByteArray &page, const QString &Text)
{
    thread_local Converter conv;
    iconv_t cd = conv.Get(page, page.constData(), "UTF-16LE");
    if (cd == iconv_t(-1))
        return Text.toLatin1();
    const bool singleByte = IsSingleBytePage(page);
    QByteArray out;
    const char *in = reinterpret_cast<const char *>(Text.utf16());
    // The length is in bytes, two per UTF-16 unit.
    size_t left = size_t(Text.size()) * 2;
    while (!Convert(cd, in, left, out)) {
        char16_t ch = 0;
        std::memcpy(&ch, in, 2);
        size_t width = 2;
        // A surrogate pair is replaced as one character, with a single "?".
        if (QChar::isHighSurrogate(ch) && left >= 4)
            width = 4;
        // Only a U+0080..U+00FF character whose byte a single-byte page leaves undefined goes back
        // as that byte, which undoes DecodeAnsi.
        if (singleByte && width == 2 && ch >= 0x80 && ch < 0x100 && ByteUndefined(page, (unsigned char)ch))
            out.append(char(ch)); // the inverse of AnsiToText for undefined bytes
        else
            out.append('?');
        in += width;
        left -= width;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}
