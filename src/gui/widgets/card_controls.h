#pragma once

#include <QString>
#include <QStringList>

// What the card page and the card dialogs show alike.

// "00" to "32", the user codes a card can carry.
QStringList UserCodeItems();

// A caption ("Card No.:") as the accessible name of the control it labels.
QString AccessibleCaption(const QString &Caption);
