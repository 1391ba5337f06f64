/*
 * Turns card lists into CSV rows and back. Export puts the fixed two-column header first. Import
 * drops a leading header row when the first field is not a number, then checks each row in order.
 * It throws EFileError through Refuse at the first bad row, so the caller gets either every card
 * or none.
 */
#include "workspace/card_csv.h"

#include <QSet>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "workspace/card_ops.h"

namespace {

const QStringList Header {QStringLiteral("Card No."), QStringLiteral("User Code")};

[[noreturn]] void Refuse(int Line, const QString &Why)
{
    // The error message carries the row's file line number and the reason.
    throw EFileError(Txt::APP_CsvLineError.arg(QString::number(Line), Why));
}

bool IsUserCode(const QString &Text)
{
    // Exactly two digits, at most 32: "07" and "32" pass, while "7", "33" and " 5" fail.
    if (Text.size() != 2 || !Text.at(0).isDigit() || !Text.at(1).isDigit())
        return false;
    return Text.toInt() <= 32;
}

} // namespace

QList<QStringList> CardCsvRows(const TCardList &Cards)
{
    QList<QStringList> rows {Header};
    for (const TCardItem &card : Cards)
        rows << QStringList {card.FCardNo, card.FUserCode};
    return rows;
}

TCardList CardsFromCsv(const QList<TCsvRow> &Rows, const TCardList &Existing, const QString &MCard_Add,
                       const QString &MCard_Del)
{
    QList<TCsvRow> rows = Rows;
    if (!rows.isEmpty()) {
        const QStringList first = rows.first().Fields;
        bool numeric = false;
        // Header detection: "12345678" parses as a number, so the first row is data. "Card No."
        // does not, so every header column must then match case-insensitively, or the whole file
        // is refused.
        first.value(0).trimmed().toLongLong(&numeric);
        if (!numeric) {
            for (int i = 0; i < Header.size(); ++i)
                if (first.value(i).trimmed().compare(Header.at(i), Qt::CaseInsensitive) != 0)
                    Refuse(rows.first().Line, Txt::APP_CsvColumns.arg(Header.join(QLatin1Char(','))));
            rows.removeFirst();
        }
    }

    // Seeding the set with Existing means a number that repeats the list or an earlier row of the
    // file is refused the same way.
    QSet<QString> seen;
    for (const TCardItem &card : Existing)
        seen.insert(card.FCardNo);
    TCardList cards;
    for (const TCsvRow &row : rows) {
        if (row.Fields.size() != Header.size())
            Refuse(row.Line, Txt::APP_CsvFieldCount.arg(row.Fields.size()).arg(Header.size()));
        const QString cardNo = row.Fields.at(0).trimmed();
        const QString userCode = row.Fields.at(1).trimmed();
        // An empty card number gets its own message instead of the format checker's.
        const QString error = cardNo.isEmpty() ? Txt::APP_InputCardNo : TCardOperations::CardNoFormatError(cardNo);
        if (!error.isEmpty())
            Refuse(row.Line, Txt::APP_CsvCardNo.arg(cardNo, error));
        // An empty master card value turns that comparison off.
        if ((!MCard_Add.isEmpty() && cardNo == MCard_Add) || (!MCard_Del.isEmpty() && cardNo == MCard_Del))
            Refuse(row.Line, Txt::APP_CsvCardNo.arg(cardNo, Txt::APP_UserManageCardSameError));
        if (!IsUserCode(userCode))
            Refuse(row.Line, Txt::APP_CsvUserCode.arg(userCode));
        if (seen.contains(cardNo))
            Refuse(row.Line, Txt::APP_CsvCardNo.arg(cardNo, Txt::APP_AlreadyExistsCardNo));
        seen.insert(cardNo);
        // Once Existing plus the rows accepted so far reach MaxListCards, the next row refuses the
        // whole import, even if earlier rows were fine.
        if (int(Existing.size() + cards.size()) >= MaxListCards)
            Refuse(row.Line, Txt::APP_MaxCardError);
        // The third member is left empty.
        cards.push_back({cardNo, userCode, QString()});
    }
    return cards;
}
