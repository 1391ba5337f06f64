/*
 * Builds the two-digit user codes "00" to "32", and turns a caption into an accessible name.
 */
#include "gui/widgets/card_controls.h"

QStringList UserCodeItems()
{
    QStringList items;
    for (int code = 0; code <= 32; ++code)
        items << QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    return items;
}

QString AccessibleCaption(const QString &Caption)
{
    QString name = Caption.trimmed();
    // Drops every trailing colon, trimming between them: "Card No. : :" gives "Card No.".
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}
