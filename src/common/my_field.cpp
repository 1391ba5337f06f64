/*
 * Gives each column of a TMySimpleADODataset a typed field that converts values on the way in and
 * out. Reads take the dataset's current record through CurrentValue, and the As accessors convert
 * that value with ConvertTo. Writes first make the dataset check that it is editing, then convert
 * the value to the field's type and size. Store then hands the result to SetCurrentValue and calls
 * OnChange. TMyStringField adds input checks before storing, a lookup of display values, and
 * masking for display.
 */
#include "common/my_field.h"

#include <cmath>
#include <limits>

#include <QDateTime>
#include <QLocale>

#include "common/my_simple_dataset.h"
#include "common/time_text.h"

namespace {

bool IsBlank(QChar c)
{
    // Every code point up to the space counts as blank, so control characters are trimmed too.
    // Wider Unicode spaces are kept.
    return c.unicode() <= ' ';
}

QString TrimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s.at(n - 1)))
        --n;
    return s.left(n);
}

QString Trim(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && IsBlank(s.at(b)))
        ++b;
    return TrimRight(s.mid(b));
}

bool InClass(QChar c, TFieldCharType Type)
{
    const char16_t u = c.unicode();
    const bool digit = u >= '0' && u <= '9';
    // Alpha means ASCII letters plus '-' and '_'. Accented letters are refused.
    const bool alpha = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' || u == '_';
    switch (Type) {
    case ctNone: return true;
    case ctDigitalAndAlpha: return digit || alpha;
    case ctDigital: return digit;
    case ctAlpha: return alpha;
    }
    return false;
}

QString FloatText(double d)
{
    // Fifteen significant digits: 0.1 shows as "0.1", not "0.10000000000000001".
    return QString::number(d, 'g', 15);
}

QString VariantText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatText(v.toDouble());
    case QMetaType::QTime:
        // The time is plain 24-hour text without milliseconds.
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Each byte becomes one character of the same value.
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

QVariant ConvertTo(TFieldType Type, int Size, const QVariant &Value, const TField &Field)
{
    // Null in gives null out for every type, so clearing a field never fails conversion.
    if (Value.isNull())
        return QVariant();
    // refuse always throws. Its return type only lets the cases write "return refuse(...)".
    auto refuse = [&](const char *kind) -> QVariant {
        throw EDatasetError(QStringLiteral("'%1' is not a valid %2 value for field [%3]")
                                .arg(VariantText(Value), QLatin1String(kind), Field.DisplayLabel()));
    };
    switch (Type) {
    case ftString: {
        QString s = IsText(Value) ? Value.toString() : VariantText(Value);
        // Text longer than a positive Size is cut, not refused, and empty text becomes null. Size
        // 0 means no limit.
        if (Size > 0 && s.size() > Size)
            s.truncate(Size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case ftInteger: {
        bool ok = false;
        int i = 0;
        if (IsText(Value)) {
            const QString s = Trim(Value.toString());
            if (s.isEmpty())
                return QVariant();
            // Text must be a plain decimal integer, so "12.0" and "1e3" are refused.
            i = s.toInt(&ok, 10);
        } else if (Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Float) {
            const double d = Value.toDouble();
            // The range is checked before rounding. For example, 2.5 rounds to 3 (halves go away
            // from zero), while 3e9 is refused as above the int range.
            ok = std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
            if (ok)
                i = int(std::llround(d));
        } else if (Value.typeId() == QMetaType::Bool) {
            ok = true;
            i = Value.toBool() ? 1 : 0;
        } else if (Value.canConvert<int>()) {
            i = Value.toInt(&ok);
        }
        if (!ok)
            return refuse("integer");
        return QVariant(i);
    }
    case ftFloat: {
        bool ok = false;
        double d = 0;
        if (IsText(Value)) {
            const QString s = Trim(Value.toString());
            if (s.isEmpty())
                return QVariant();
            // The C locale's dot is tried first, so "1.5" works under any locale. The user's
            // locale comes next, for forms such as "1,5".
            d = QLocale::c().toDouble(s, &ok);
            if (!ok)
                d = QLocale().toDouble(s, &ok);
        } else if (Value.typeId() != QMetaType::QTime && Value.canConvert<double>()) {
            d = Value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            return refuse("float");
        return QVariant(d);
    }
    case ftTime: {
        QTime t;
        if (Value.typeId() == QMetaType::QTime) {
            t = Value.toTime();
        } else if (Value.typeId() == QMetaType::QDateTime) {
            t = Value.toDateTime().time();
        } else if (IsText(Value)) {
            const QString s = Trim(Value.toString());
            if (s.isEmpty())
                return QVariant();
            // The formats are tried in turn: "7:05:30", "7:05:30.250", then "7:05". An hour may
            // have one digit.
            for (const char *format : {"H:mm:ss", "H:mm:ss.zzz", "H:mm"}) {
                t = QTime::fromString(s, QLatin1String(format));
                if (t.isValid())
                    break;
            }
        }
        if (!t.isValid())
            return refuse("time");
        return QVariant(t);
    }
    case ftBoolean: {
        if (Value.typeId() == QMetaType::Bool)
            return Value;
        if (IsText(Value)) {
            const QString s = Trim(Value.toString());
            if (s.isEmpty())
                return QVariant();
            // Only true or false in any case, and 1 or 0, are accepted; "yes" is refused.
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
                return QVariant(true);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
                return QVariant(false);
            return refuse("boolean");
        }
        bool ok = false;
        // Other types count as true when their integer value is non-zero. A value with no integer
        // is refused.
        const int i = Value.toInt(&ok);
        if (!ok)
            return refuse("boolean");
        return QVariant(i != 0);
    }
    case ftBlob: {
        // Values that are not bytes are stored as their UTF-8 text, then cut to a positive Size.
        QByteArray b = Value.typeId() == QMetaType::QByteArray ? Value.toByteArray() : VariantText(Value).toUtf8();
        if (Size > 0 && b.size() > Size)
            b.truncate(Size);
        return QVariant(b);
    }
    }
    return QVariant();
}

}  // namespace

TField::TField(TMySimpleADODataset &DataSet, int Index, const QString &FieldName, TFieldType DataType, int Size)
    : FDataSet(&DataSet), FIndex(Index), FFieldName(FieldName), FDataType(DataType), FSize(Size)
{
}

QString TField::DisplayLabel() const
{
    // An empty label falls back to the field's name.
    return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel;
}

void TField::SetDisplayLabel(const QString &Label)
{
    if (Label == FDisplayLabel)
        return;
    FDisplayLabel = Label;
    // The dataset is told only when the label really changes.
    FDataSet->FieldLabelChanged();
}

void TField::SetVisible(bool Visible)
{
    if (Visible == FVisible)
        return;
    FVisible = Visible;
    FDataSet->FieldVisibilityChanged();
}

QVariant TField::Value() const
{
    return FDataSet->CurrentValue(FIndex);
}

int TField::AsInteger() const
{
    const QVariant v = ConvertTo(ftInteger, 0, Value(), *this);
    // A null value reads as 0 here, but a value that cannot convert still throws.
    return v.isNull() ? 0 : v.toInt();
}

double TField::AsFloat() const
{
    const QVariant v = ConvertTo(ftFloat, 0, Value(), *this);
    return v.isNull() ? 0 : v.toDouble();
}

QTime TField::AsTime() const
{
    // A null value gives an invalid QTime; in AsBoolean below, null gives false.
    return ConvertTo(ftTime, 0, Value(), *this).toTime();
}

bool TField::AsBoolean() const
{
    return ConvertTo(ftBoolean, 0, Value(), *this).toBool();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Any other type is sent as its text, encoded in UTF-8.
    return AsString().toUtf8();
}

QString TField::TextOf(const QVariant &Stored) const
{
    return Stored.isNull() ? QString() : VariantText(Stored);
}

QString TField::DisplayTextOf(const QVariant &Stored) const
{
    // A stored time shows in ExportTimeText's format; anything else falls back to TextOf.
    if (FDataType == ftTime && Stored.typeId() == QMetaType::QTime)
        return ExportTimeText(Stored.toTime());
    return TextOf(Stored);
}

QVariant TField::Converted(const QVariant &Value) const
{
    return ConvertTo(FDataType, FSize, Value, *this);
}

// Unlike Converted, size 0 is passed here, so a sought string is never cut to the field's size.
QVariant TField::Sought(const QVariant &Value) const
{
    return ConvertTo(FDataType, 0, Value, *this);
}

void TField::SetValue(const QVariant &Value)
{
    // A non-null value for a string field goes through the virtual SetAsString, so
    // TMyStringField's trimming and checks apply whatever the value's type.
    if (FDataType == ftString && !Value.isNull()) {
        SetAsString(IsText(Value) ? Value.toString() : VariantText(Value));
        return;
    }
    // If conversion throws after the editing check, nothing is stored and OnChange is not called.
    FDataSet->CheckEditing();
    Store(Converted(Value));
}

void TField::SetAsString(const QString &Text)
{
    FDataSet->CheckEditing();
    Store(Converted(Text));
}

void TField::Clear()
{
    FDataSet->CheckEditing();
    Store(QVariant());
}

void TField::CheckEditing() const
{
    FDataSet->CheckEditing();
}

void TField::Store(QVariant Value)
{
    // OnChange runs after the value is in the record, so Value() inside it returns the new value.
    FDataSet->SetCurrentValue(FIndex, std::move(Value));
    if (OnChange)
        OnChange(*this);
}

bool TField::CanModify() const
{
    // Modifiability is judged against the dataset's current state.
    return CanModifyIn(FDataSet->State());
}

TMyStringField::TMyStringField(TMySimpleADODataset &DataSet, int Index, const QString &FieldName, int Size)
    : TField(DataSet, Index, FieldName, ftString, Size)
{
}

void TMyStringField::CheckField(QString &Value)
{
    // FullInput requires exactly Size characters or none, with surrounding blanks not counted. For
    // example, with Size 4, "12" fails while "" and "1234" pass.
    if (FullInput) {
        const qsizetype length = Trim(Value).size();
        if (length != 0 && length != Size())
            throw EDatasetError(QStringLiteral("Field [%1] Insufficient digits or chars").arg(DisplayLabel()));
    }
    if (CharType != ctNone) {
        // Trailing blanks are already gone, but inner blanks fail every class except ctNone.
        for (QChar c : std::as_const(Value)) {
            if (!InClass(c, CharType))
                throw EDatasetError(QStringLiteral("Field [%1] Illegal char included").arg(DisplayLabel()));
        }
    }
    // The handler runs last and may rewrite Value, which is then converted and stored.
    if (BeforeAssignValue)
        BeforeAssignValue(*this, Value);
}

void TMyStringField::SetAsString(const QString &Text)
{
    CheckEditing();
    QString value = TrimRight(Text);
    CheckField(value);
    // Converted cuts the text to Size and turns empty text into null.
    QVariant stored = Converted(value);
    // Blanks left by the handler store null as well.
    if (!stored.isNull() && Trim(stored.toString()).isEmpty())
        stored = QVariant();
    Store(std::move(stored));
}

QString TMyStringField::LookupDisplayValue(const QString &Name) const
{
    for (const QString &line : DisplayValues) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines take the form Name=Shown. Names match regardless of case and the first match wins;
        // a value with no matching line shows as empty.
        if (eq >= 0 && QStringView(line).left(eq).compare(Name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString TMyStringField::DisplayTextOf(const QVariant &Stored) const
{
    // A masked field shows as many '*' as its Size, whatever the stored value.
    if (!CanVisible)
        return QString(Size(), QLatin1Char('*'));
    const QString text = TextOf(Stored);
    if (DisplayValues.isEmpty())
        return text;
    if (!MultiValue)
        return LookupDisplayValue(TrimRight(text));
    QString result;
    // Each comma-separated item is looked up on its own. For example, "A,B" with lines A=Red and
    // B=Blue shows "Red,Blue".
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &item : items) {
        const QString shown = LookupDisplayValue(TrimRight(item));
        if (result.isEmpty())
            result = shown;
        else
            result += QLatin1Char(',') + shown;
    }
    return result;
}

bool TMyStringField::CanModifyIn(TDataSetState State) const
{
    // ReadOnly blocks editing in every state. EditReadOnly allows changes only while a record is
    // being inserted.
    return !ReadOnly && (!EditReadOnly || State == dsInsert);
}
