#pragma once

#include <functional>
#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QtCore/qnamespace.h>

class TMySimpleADODataset;

// Errors of the table itself: a refused value, a required column left empty,
// an operation in the wrong state. The text is a fixed English message.
class EDatasetError : public std::runtime_error {
public:
    explicit EDatasetError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Kinds of column: text, 32-bit integer, double, time of day, boolean, bytes.
enum TFieldType { ftString, ftInteger, ftFloat, ftTime, ftBoolean, ftBlob };

// A declared column. Values live in the table; a field reads and writes the
// table's current record (the unposted values while it is being edited or
// inserted). Null is a null QVariant.
class TField {
public:
    TField(TMySimpleADODataset &DataSet, int Index, const QString &FieldName, TFieldType DataType, int Size);
    virtual ~TField() = default;
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    const QString &FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    // Text columns: at most this many characters (longer text is cut).
    int Size() const { return FSize; }
    int Index() const { return FIndex; }
    TMySimpleADODataset &DataSet() const { return *FDataSet; }

    // The column caption; the field name when none was given.
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString &Label);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Visible);

    int DisplayWidth = 0;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Required = false;
    // Read-only for the user's editing (CanModify); code may still assign.
    bool ReadOnly = false;
    // Raised after every assignment of a value; may assign again.
    std::function<void(TField &Sender)> OnChange;

    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    // Null reads as "", 0, an invalid time, false, no bytes; a text that is
    // not a number raises EDatasetError when read as one.
    QString AsString() const { return TextOf(Value()); }
    int AsInteger() const;
    double AsFloat() const;
    QTime AsTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

    // Writing needs the edit or insert state. A value that does not fit the
    // kind raises EDatasetError; an empty text stores null.
    void SetValue(const QVariant &Value);
    virtual void SetAsString(const QString &Text);
    void SetAsInteger(int Value) { SetValue(Value); }
    void SetAsFloat(double Value) { SetValue(Value); }
    void SetAsTime(const QTime &Value) { SetValue(Value); }
    void SetAsBoolean(bool Value) { SetValue(Value); }
    void SetAsBytes(const QByteArray &Value) { SetValue(Value); }
    void Clear();

    QString DisplayText() const { return DisplayTextOf(Value()); }
    // The text of a stored value, as AsString and DisplayText give it.
    QString TextOf(const QVariant &Stored) const;
    // What a grid shows; a time of day in the user's long time format.
    virtual QString DisplayTextOf(const QVariant &Stored) const;

    // Whether the user may change the column of the current record.
    bool CanModify() const;
    virtual bool CanModifyIn(TDataSetState State) const { (void)State; return !ReadOnly; }

    // The value converted to this column's kind (null for an empty text);
    // EDatasetError when it cannot be.
    QVariant Converted(const QVariant &Value) const;
    // The value as a search looks for it: converted like Converted but not
    // cut to the column's size, so a longer text matches no record.
    QVariant Sought(const QVariant &Value) const;

protected:
    void CheckEditing() const;
    // Stores an already converted value and raises OnChange.
    void Store(QVariant Value);

private:
    TMySimpleADODataset *FDataSet;
    int FIndex;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    QString FDisplayLabel;
    bool FVisible = true;
};

enum TFieldCharType { ctNone, ctDigitalAndAlpha, ctDigital, ctAlpha };

class TMyStringField;
using TFieldCheckEvent = std::function<void(TMyStringField &Sender, QString &Value)>;

// A text column with input validation and display mapping.
class TMyStringField : public TField {
public:
    TMyStringField(TMySimpleADODataset &DataSet, int Index, const QString &FieldName, int Size);

    TFieldCharType CharType = ctNone;
    bool FullInput = false;
    bool EditReadOnly = false;
    bool CanVisible = true;
    // name=value lines; names are matched without regard to case.
    QStringList DisplayValues;
    bool MultiValue = false;
    TFieldCheckEvent BeforeAssignValue;

    // Trailing blanks go, the value is checked, stored, and blanks store null.
    void SetAsString(const QString &Text) override;
    // Raises EDatasetError naming the display label when the value is refused.
    void CheckField(QString &Value);
    QString DisplayTextOf(const QVariant &Stored) const override;
    bool CanModifyIn(TDataSetState State) const override;

private:
    QString LookupDisplayValue(const QString &Name) const;
};
