#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "device/device_data.h"
#include "device/param_fields.h"

// The fields of the Parameter and Advance rows, for tests that have to
// cover every one of them and must not miss a field added later.

// Do(Row, Index) for every row of both tables, Index counting through both.
template <class TDo>
void ForEachParamRow(TDo Do)
{
    int index = 0;
    for (const TParamRow &row : ParamRows())
        Do(row, index++);
    for (const TAdvRow &row : AdvRows())
        Do(row, index++);
}

// A value of the row's own, away from its default and from every other
// row's, so that a field lost or taken by another shows under its name.
// Ints stay within what every encoding of the door station carries (one
// BCD byte holds 99); byte texts have the length of the layout.
template <class TRow>
void SetDistinctValue(TDevice_VZR40 &Device, const TRow &Row, int Index)
{
    if (Row.Int.Value) {
        (Device.*Row.Int.Set)(20 + Index);
        return;
    }
    const int length = Row.Look.MaxLength > 0 ? Row.Look.MaxLength : 6;
    (Device.*Row.Text.Set)(QByteArray::number(10 + Index).repeated(length).left(length));
}

inline void SetDistinctValues(TDevice_VZR40 &Device)
{
    ForEachParamRow([&](const auto &Row, int Index) { SetDistinctValue(Device, Row, Index); });
}

// The row's field of the record as text.
template <class TRow>
QString FieldText(const TDevice_VZR40 &Device, const TRow &Row)
{
    if (Row.Int.Value)
        return QString::number((Device.*Row.Int.Get)());
    return QString::fromLatin1((Device.*Row.Text.Get)().toHex());
}

// "Edit_MonTime=30", a line per row, those Pick takes.
template <class TPick>
QStringList ParamFieldLines(const TDevice_VZR40 &Device, TPick Pick)
{
    QStringList lines;
    ForEachParamRow([&](const auto &Row, int) {
        if (Pick(Row))
            lines << QLatin1String(Row.Name()) + QLatin1Char('=') + FieldText(Device, Row);
    });
    return lines;
}

inline QStringList ParamFieldLines(const TDevice_VZR40 &Device)
{
    return ParamFieldLines(Device, [](const auto &) { return true; });
}
