#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "device/param_values.h"

class TDevice_VZR40;
class TDeviceCmd_30_S;
class TDeviceCmd_31_R;
class TDeviceCmd_39_R;
class TDeviceCmd_40_S;

// The fields of the Parameter and Advance pages, one row each. A row holds
// every fact of its field: how a window shows it, where it lives in the
// page values and the record, its default, its attribute in the device
// file, and where the door station's reply and the writing command carry
// it. The record's defaults, the device file's attributes, the pages'
// values and the windows' controls are all made from these rows; the wire
// offsets stay in the command classes.

struct TSpinRange {
    int Min = 0;
    int Max = 0;
};

// Tags hold at most this many characters in their edits.
inline constexpr int TagMaxLength = 20;

// The advanced parameters' layout on the door station: the codes and the
// input mode are sent as they stand, so any other length would shift every
// later field.
inline constexpr int UnlockCodeBytes = 4;
inline constexpr int InputModeBytes = 8;

// How a window shows a field, by names and language keys only: a spin edit
// over Range; a list of the named texts Items whose value is the item's
// index + Offset (typed: the user may also type, a text that is no item
// giving -1); a password field or a plain text field of MaxLength
// characters (for a byte text of the layout, exactly that many bytes); or a
// value shown only, a number through ShownAs when it has one. The caption
// and the description are named texts too, and name the labels beside the
// control.
enum class TFieldKind { Spin, List, TypedList, Secret, Text, Shown };

struct TFieldLook {
    const char *Control;
    const char *Caption;
    const char *Description;
    TFieldKind Kind;
    TSpinRange Range {};
    std::vector<const char *> Items {};
    int Offset = 0;
    int MaxLength = 0;
    QString (*ShownAs)(int) = nullptr;
};

// The field's attribute of the Device element and its place among that
// element's attributes, from 1: files have always had them in one order,
// and a new attribute takes the next free place. No name: not in the file.
struct TFileAttr {
    const char *Name = nullptr;
    int Place = 0;
};

enum TFieldFlag : unsigned {
    // On the Advance page's "Part 2", else on "Part 1" (the Parameter page
    // has one part).
    OnPart2 = 1,
    // The door station's own setting rather than the document's: "Restore
    // To Default" leaves what the user has, and no device file carries it.
    KeptOnRestore = 2,
    // Before a download, read from the door station when the document has
    // none (a device file does not carry it).
    ReadWhenEmpty = 4,
};

// Where a field lives: the page values' member, the record's property, the
// getter of the door station's reply and the setter of the writing command
// (none: shown only, never written). Byte texts are shown and edited as
// text in the ANSI code page.
template <class TValues, class TReply, class TCmd, class T, class TShown>
struct TWire {
    TShown TValues::*Value = nullptr;
    const T &(TDevice_VZR40::*Get)() const = nullptr;
    void (TDevice_VZR40::*Set)(const T &) = nullptr;
    const T &(TReply::*FromReply)() const = nullptr;
    void (TCmd::*ToCmd)(const T &) = nullptr;
    T Default {};
};

template <class TValuesOf, class TReply, class TCmd>
struct TFieldRow {
    using TValues = TValuesOf;
    using TInt = TWire<TValues, TReply, TCmd, int, int>;
    using TText = TWire<TValues, TReply, TCmd, QByteArray, QString>;

    TFieldRow(TFieldLook Look, TInt Int, TFileAttr File = {}, unsigned Flags = 0)
        : Look(std::move(Look)), Int(Int), File(File), Flags(Flags)
    {
    }
    TFieldRow(TFieldLook Look, TText Text, TFileAttr File = {}, unsigned Flags = 0)
        : Look(std::move(Look)), Text(std::move(Text)), File(File), Flags(Flags)
    {
    }

    TFieldLook Look;
    TInt Int {};
    TText Text {};
    TFileAttr File;
    unsigned Flags = 0;

    // The control's name names the field in messages and tests.
    const char *Name() const { return Look.Control; }
    bool ShownOnly() const { return Look.Kind == TFieldKind::Shown; }
    bool Has(TFieldFlag Flag) const { return (Flags & Flag) != 0; }
    int Part() const { return Has(OnPart2) ? 2 : 1; }
};

using TParamRow = TFieldRow<TParamValues, TDeviceCmd_31_R, TDeviceCmd_30_S>;
using TAdvRow = TFieldRow<TAdvParamValues, TDeviceCmd_39_R, TDeviceCmd_40_S>;

// In the order the windows show them.
const std::vector<TParamRow> &ParamRows();
const std::vector<TAdvRow> &AdvRows();

// Every row's default into the record.
void SetFieldDefaults(TDevice_VZR40 &Device);

// The one mapping of each group between the record, the values the pages
// show, the door station's reply and the command that writes the group.
TParamValues ParamValuesOf(const TDevice_VZR40 &Device);
void StoreParamValues(TDevice_VZR40 &Device, const TParamValues &Values);
void StoreParamReply(TDevice_VZR40 &Device, const TDeviceCmd_31_R &Reply);
void PackParams(TDeviceCmd_30_S &Cmd, const TDevice_VZR40 &Device);

TTagValues TagValuesOf(const TDevice_VZR40 &Device);
void StoreTagValues(TDevice_VZR40 &Device, const TTagValues &Values);

TAdvParamValues AdvParamValuesOf(const TDevice_VZR40 &Device);
// The values a user edits; those shown only stay as the record has them.
void StoreAdvParamValues(TDevice_VZR40 &Device, const TAdvParamValues &Values);
void StoreAdvParamReply(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply);
void PackAdvParams(TDeviceCmd_40_S &Cmd, const TDevice_VZR40 &Device);

// "Restore To Default" of the Advance page: the fields not kept get their
// defaults.
void RestoreAdvDefaults(TAdvParamValues &Values);

// The document lacks a value the door station has to be sent (ReadWhenEmpty).
bool AdvValuesMissing(const TDevice_VZR40 &Device);
// The reply's values into those the document lacks; what the user typed
// is what the user wants sent.
void StoreMissingAdvValues(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply);
// The reply's values into the fields written that no device file carries.
void StoreAdvValuesNotInFile(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply);

// Why the record's byte texts cannot be sent, naming the first field whose
// byte length differs from the layout; empty when all fit.
QString AdvParamLayoutError(const TDevice_VZR40 &Device);

// Name of device language 1 to 13; any other value gives the first.
QString LanguageName(int Language);
