/*
 * Defines one QString per named text, each starting at its English value, plus a key table whose
 * rows point at those strings. FindNamedText scans the table first to last without regard to case,
 * so the earliest matching row wins. RestoreBuiltInTexts copies each row's English literal back
 * into its string.
 */
#include "l10n/language_str.h"

namespace Txt {
#define VZR40_DEFINE_TEXT(Ident, Key, English) QString Ident = QStringLiteral(English);
VZR40_NAMED_TEXTS(VZR40_DEFINE_TEXT)
#undef VZR40_DEFINE_TEXT
} // namespace Txt

namespace {

// A plain array: deducing std::array's type from 327 rows is beyond clang's
// nesting limit.
#define VZR40_TABLE_ROW(Ident, Key, English) TNamedText{QStringView(u"" Key), &Txt::Ident, QStringView(u"" English)},
const TNamedText Table[] = {VZR40_NAMED_TEXTS(VZR40_TABLE_ROW)};
#undef VZR40_TABLE_ROW

} // namespace

std::span<const TNamedText> NamedTexts()
{
    return Table;
}

const TNamedText *FindNamedText(QStringView Key)
{
    for (const TNamedText &item : Table)
        if (item.Key.compare(Key, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

void RestoreBuiltInTexts()
{
    for (const TNamedText &item : Table)
        *item.Text = item.English.toString();
}
