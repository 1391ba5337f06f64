/*
 * Turns TSimState into indented JSON and back, and supplies default monitor codes and generated
 * test cards. Scalar fields are listed once, in tables of member pointers grouped by type, and
 * both SimStateToJson and ReadStateObject walk those tables. Lists, the clock and the monitor
 * codes are handled by hand after them. Reading checks the type and range of each present field
 * and stops at the first fault, with a message naming it. SimStateFromJson reads into a fresh
 * TSimState and copies it out only on success, and SaveSimState and LoadSimState wrap this with
 * file access.
 */
#include "sim/sim_state.h"

#include <cmath>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// Address 3 gives 797 and 694; address 10 gives 790 and 680.
TSimMonitorCodes DefaultMonitorCodes(int Address)
{
    // Distinct per address so a test sees which monitor answered.
    return {800 - Address, 700 - 2 * Address};
}

TSimMonitorCodes MonitorCodesFor(const TSimState &State, int Address)
{
    // An entry in State.MonitorCodes wins; any other address falls back to the defaults.
    return State.MonitorCodes.value(Address, DefaultMonitorCodes(Address));
}

QList<TSimCard> GeneratedCards(int Count)
{
    QList<TSimCard> cards;
    cards.reserve(Count);
    // Card numbers step by 7919 from 1000000, padded to eight digits, and user codes cycle from 00
    // to 32. For example, i = 2 gives 01015838 with user 02, and i = 33 wraps back to user 00.
    for (int i = 0; i < Count; ++i)
        cards.append({QStringLiteral("%1").arg(1000000 + i * 7919, 8, 10, QLatin1Char('0')),
                      QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0'))});
    return cards;
}

namespace {

// Scalar fields, one table per type, so saving and loading cannot drift apart.
struct TIntField {
    const char *Name;
    int TSimState::*Field;
    // Inclusive bounds, checked by TReader::Int on loading; saving writes the value as it is.
    int Min;
    int Max;
};
// Each row gives the JSON key, the member and its range, so a row added here is both saved and
// loaded.
const TIntField IntFields[] = {
    {"MonTime", &TSimState::MonTime, 0, 9999},
    {"CamSwitchTime", &TSimState::CamSwitchTime, 0, 9999},
    {"WaitTime", &TSimState::WaitTime, 0, 9999},
    {"TalkTime", &TSimState::TalkTime, 0, 9999},
    {"UnlockTime", &TSimState::UnlockTime, 0, 99},
    {"MonSpeak", &TSimState::MonSpeak, 0, 207},
    {"MonUnLock", &TSimState::MonUnLock, 0, 207},
    {"UnlockRelay", &TSimState::UnlockRelay, 0, 207},
    {"RingNum", &TSimState::RingNum, 0, 207},
    {"CardMemory", &TSimState::CardMemory, 0, 207},
    {"DoorplateMode", &TSimState::DoorplateMode, 0, 207},
    {"DSIMTalking", &TSimState::DSIMTalking, 0, 207},
    {"DSNTTalking", &TSimState::DSNTTalking, 0, 207},
    {"ToneSelect", &TSimState::ToneSelect, 0, 207},
    {"ToneVoluem", &TSimState::ToneVoluem, 0, 207},
    {"DateMode", &TSimState::DateMode, 0, 207},
    {"TimeMode", &TSimState::TimeMode, 0, 207},
    {"NameListDisplayMode", &TSimState::NameListDisplayMode, 0, 207},
    {"WorkingMode", &TSimState::WorkingMode, 0, 207},
    {"DisplayMode", &TSimState::DisplayMode, 0, 207},
    {"Language", &TSimState::Language, 0, 207},
    {"RoomTableMode", &TSimState::RoomTableMode, 0, 207},
    {"TotalCallCount", &TSimState::TotalCallCount, 0, 9999},
    {"SuccCallCount", &TSimState::SuccCallCount, 0, 9999},
    {"UnLockCount", &TSimState::UnLockCount, 0, 9999},
    {"ClockWeekDay", &TSimState::ClockWeekDay, 0, 6},
};

struct TDoubleField {
    const char *Name;
    double TSimState::*Field;
};
// Voltages, accepted from 0 to 40 when loaded.
const TDoubleField DoubleFields[] = {
    {"StandbyVoltage", &TSimState::StandbyVoltage},
    {"WorkVoltage", &TSimState::WorkVoltage},
};

struct TBoolField {
    const char *Name;
    bool TSimState::*Field;
};
// Written as JSON true or false; any other JSON type is refused on loading.
const TBoolField BoolFields[] = {
    {"HaveAccess", &TSimState::HaveAccess},
    {"ReaderArmed", &TSimState::ReaderArmed},
    {"Tracing", &TSimState::Tracing},
};

// Any takes any Latin-1 text within MaxLen, Digits10 needs exactly ten digits, and Card needs a
// card number as IsCardNo allows it, SimNoCard included.
enum class TTextRule { Any, Digits10, Card };
struct TTextField {
    const char *Name;
    QString TSimState::*Field;
    // Longest accepted length, in characters.
    int MaxLen;
    TTextRule Rule;
};
const TTextField TextFields[] = {
    {"Model", &TSimState::Model, 10, TTextRule::Any},
    {"HDVersion", &TSimState::HDVersion, 15, TTextRule::Any},
    {"SoftVersion", &TSimState::SoftVersion, 8, TTextRule::Any},
    {"Serial", &TSimState::Serial, 10, TTextRule::Digits10},
    {"MCardAdd", &TSimState::MCardAdd, 8, TTextRule::Card},
    {"MCardDel", &TSimState::MCardDel, 8, TTextRule::Card},
    {"PresentedCard", &TSimState::PresentedCard, 8, TTextRule::Card},
};

struct TBytesField {
    const char *Name;
    QByteArray TSimState::*Field;
    int MaxLen;
};
// Raw byte fields, stored in JSON as text with one character per byte (Latin-1), so any byte value
// survives a round trip.
const TBytesField BytesFields[] = {
    {"Unlockcode1", &TSimState::Unlockcode1, 4},
    {"Unlockcode2", &TSimState::Unlockcode2, 4},
    {"InputMode", &TSimState::InputMode, 8},
    {"MRAddr", &TSimState::MRAddr, 2},
    {"ProjectName", &TSimState::ProjectName, 255},
    {"DeviceName", &TSimState::DeviceName, 255},
    {"MapType", &TSimState::MapType, 10},
    {"MapStr", &TSimState::MapStr, 34},
};

QString Latin1(const QByteArray &Bytes) { return QString::fromLatin1(Bytes); }

bool AllDigits(const QString &Text)
{
    for (QChar c : Text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Eight digits, then compared as text with SimNoCard: AllowNone admits SimNoCard itself, otherwise
// the number must sort below it.
bool IsCardNo(const QString &Text, bool AllowNone)
{
    if (Text.size() != 8 || !AllDigits(Text))
        return false;
    return AllowNone ? Text <= QLatin1String(SimNoCard) : Text < QLatin1String(SimNoCard);
}

bool IsUserCode(const QString &Text)
{
    // Two digits from 00 to 32, the same range GeneratedCards produces.
    return Text.size() == 2 && AllDigits(Text) && Text.toInt() <= 32;
}

// Reads the checked value of one field or names what is wrong with it.
class TReader {
public:
    // Error may be null; messages are then dropped, and only the false result remains.
    explicit TReader(QString *Error) : FError(Error) {}
    bool Fail(const QString &Field, const QString &Need)
    {
        if (FError)
            *FError = QStringLiteral("field \"%1\" must be %2").arg(Field, Need);
        return false;
    }
    bool Int(const QJsonValue &V, const QString &Field, int Min, int Max, int &Out)
    {
        // NaN as the fallback makes a non-number fail the range tests, and the floor test rejects
        // fractions, so 12 passes and 12.5 fails.
        const double d = V.toDouble(std::nan(""));
        if (!V.isDouble() || d != std::floor(d) || d < Min || d > Max)
            return Fail(Field, QStringLiteral("a whole number from %1 to %2").arg(Min).arg(Max));
        Out = int(d);
        return true;
    }
    bool Bytes(const QJsonValue &V, const QString &Field, int MaxLen, QByteArray &Out)
    {
        const QString s = V.toString();
        // A non-string converts to empty text, but latin1 starts false, so it still fails.
        bool latin1 = V.isString();
        // Every character must fit in one byte, so toLatin1 below loses nothing and the character
        // count equals the byte count.
        for (QChar c : s)
            latin1 = latin1 && c.unicode() <= 0xFF;
        if (!latin1 || s.size() > MaxLen)
            return Fail(Field, QStringLiteral("a text of at most %1 characters from U+0000 to U+00FF").arg(MaxLen));
        Out = s.toLatin1();
        return true;
    }

private:
    QString *FError;
};

bool ReadStateObject(const QJsonObject &O, TSimState &S, QString *Error)
{
    TReader r(Error);
    // Only keys that are present are read. A fault in any one ends reading with its message and
    // leaves S partly filled, which is why SimStateFromJson reads into a copy.
    for (const TIntField &f : IntFields)
        if (O.contains(QLatin1String(f.Name)) && !r.Int(O[QLatin1String(f.Name)], QLatin1String(f.Name), f.Min, f.Max, S.*f.Field))
            return false;
    for (const TDoubleField &f : DoubleFields) {
        if (!O.contains(QLatin1String(f.Name)))
            continue;
        const QJsonValue v = O[QLatin1String(f.Name)];
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 40)
            return r.Fail(QLatin1String(f.Name), QStringLiteral("a number of volts from 0 to 40"));
        S.*f.Field = v.toDouble();
    }
    for (const TBoolField &f : BoolFields) {
        if (!O.contains(QLatin1String(f.Name)))
            continue;
        if (!O[QLatin1String(f.Name)].isBool())
            return r.Fail(QLatin1String(f.Name), QStringLiteral("true or false"));
        S.*f.Field = O[QLatin1String(f.Name)].toBool();
    }
    for (const TTextField &f : TextFields) {
        const QString name = QLatin1String(f.Name);
        if (!O.contains(name))
            continue;
        QByteArray bytes;
        if (!r.Bytes(O[name], name, f.MaxLen, bytes))
            return false;
        // Bytes has already ensured one character per byte, so this converts back without loss.
        const QString text = QString::fromLatin1(bytes);
        if (f.Rule == TTextRule::Digits10 && (text.size() != 10 || !AllDigits(text)))
            return r.Fail(name, QStringLiteral("ten decimal digits"));
        // State card fields may hold SimNoCard, unlike stored cards.
        if (f.Rule == TTextRule::Card && !IsCardNo(text, true))
            return r.Fail(name, QStringLiteral("eight digits, at most 16777215"));
        S.*f.Field = text;
    }
    for (const TBytesField &f : BytesFields)
        if (O.contains(QLatin1String(f.Name)) && !r.Bytes(O[QLatin1String(f.Name)], QLatin1String(f.Name), f.MaxLen, S.*f.Field))
            return false;

    if (O.contains(QLatin1String("Clock"))) {
        const QJsonValue v = O[QLatin1String("Clock")];
        const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
        // An empty string is allowed and stores an invalid QDateTime, the same value that
        // SimStateToJson writes as empty.
        if (!v.isString() || (!v.toString().isEmpty() && !t.isValid()))
            return r.Fail(QStringLiteral("Clock"), QStringLiteral("empty or a date and time such as 2024-03-09T07:05:00"));
        S.Clock = t;
    }
    if (O.contains(QLatin1String("Names"))) {
        const QJsonArray a = O[QLatin1String("Names")].toArray();
        if (!O[QLatin1String("Names")].isArray() || a.size() > 32)
            return r.Fail(QStringLiteral("Names"), QStringLiteral("a list of at most 32 texts"));
        // All names are cleared first, so names past the end of the list become empty.
        for (int i = 0; i < 32; ++i)
            S.Names[i].clear();
        for (int i = 0; i < a.size(); ++i)
            if (!r.Bytes(a[i], QStringLiteral("Names[%1]").arg(i), 255, S.Names[i]))
                return false;
    }
    if (O.contains(QLatin1String("RoomTable"))) {
        const QJsonArray a = O[QLatin1String("RoomTable")].toArray();
        if (!O[QLatin1String("RoomTable")].isArray() || a.size() > SimMaxRoomTable)
            return r.Fail(QStringLiteral("RoomTable"), QStringLiteral("a list of at most %1 entries").arg(SimMaxRoomTable));
        S.RoomTable.clear();
        for (int i = 0; i < a.size(); ++i) {
            const QJsonObject e = a[i].toObject();
            QByteArray user, addr;
            const QString at = QStringLiteral("RoomTable[%1].").arg(i);
            // An entry that is not an object reads as an empty object, so its missing fields fail
            // the text checks.
            if (!r.Bytes(e[QLatin1String("UserCode")], at + QStringLiteral("UserCode"), 8, user)
                || !r.Bytes(e[QLatin1String("RoomAddr")], at + QStringLiteral("RoomAddr"), 2, addr))
                return false;
            // Bytes allows up to two characters, so the exact length is checked here: "7" fails
            // and "07" passes.
            if (addr.size() != 2 || !AllDigits(QString::fromLatin1(addr)))
                return r.Fail(at + QStringLiteral("RoomAddr"), QStringLiteral("two decimal digits"));
            S.RoomTable.append({user, addr});
        }
    }
    if (O.contains(QLatin1String("Cards"))) {
        const QJsonArray a = O[QLatin1String("Cards")].toArray();
        if (!O[QLatin1String("Cards")].isArray() || a.size() > SimMaxCards)
            return r.Fail(QStringLiteral("Cards"), QStringLiteral("a list of at most %1 cards").arg(SimMaxCards));
        S.Cards.clear();
        for (int i = 0; i < a.size(); ++i) {
            const QJsonObject e = a[i].toObject();
            // A missing or non-text CardNo reads as empty and fails IsCardNo.
            const QString card = e[QLatin1String("CardNo")].toString();
            const QString user = e[QLatin1String("UserCode")].toString();
            if (!IsCardNo(card, false))
                return r.Fail(QStringLiteral("Cards[%1].CardNo").arg(i), QStringLiteral("eight digits below 16777215"));
            if (!IsUserCode(user))
                return r.Fail(QStringLiteral("Cards[%1].UserCode").arg(i), QStringLiteral("two digits from 00 to 32"));
            S.Cards.append({card, user});
        }
    }
    if (O.contains(QLatin1String("Online"))) {
        const QJsonArray a = O[QLatin1String("Online")].toArray();
        if (!O[QLatin1String("Online")].isArray())
            return r.Fail(QStringLiteral("Online"), QStringLiteral("a list of addresses"));
        S.Online.clear();
        for (int i = 0; i < a.size(); ++i) {
            int addr = 0;
            if (!r.Int(a[i], QStringLiteral("Online[%1]").arg(i), 1, 32, addr))
                return false;
            // Repeated addresses are kept once, in first-seen order: [3, 5, 3] gives 3, 5.
            if (!S.Online.contains(addr))
                S.Online.append(addr);
        }
    }
    if (O.contains(QLatin1String("MonitorCodes"))) {
        const QJsonArray a = O[QLatin1String("MonitorCodes")].toArray();
        if (!O[QLatin1String("MonitorCodes")].isArray())
            return r.Fail(QStringLiteral("MonitorCodes"), QStringLiteral("a list of {Address, Standby, Work}"));
        S.MonitorCodes.clear();
        for (int i = 0; i < a.size(); ++i) {
            const QJsonObject e = a[i].toObject();
            const QString at = QStringLiteral("MonitorCodes[%1].").arg(i);
            int addr = 0;
            TSimMonitorCodes codes;
            if (!r.Int(e[QLatin1String("Address")], at + QStringLiteral("Address"), 1, 32, addr)
                || !r.Int(e[QLatin1String("Standby")], at + QStringLiteral("Standby"), 0, 1023, codes.Standby)
                || !r.Int(e[QLatin1String("Work")], at + QStringLiteral("Work"), 0, 1023, codes.Work))
                return false;
            // A repeated address replaces the codes given earlier for it.
            S.MonitorCodes.insert(addr, codes);
        }
    }
    return true;
}

} // namespace

QByteArray SimStateToJson(const TSimState &S)
{
    QJsonObject o;
    // Every table field is written, so loading the output rebuilds the same state.
    for (const TTextField &f : TextFields)
        o[QLatin1String(f.Name)] = S.*f.Field;
    for (const TIntField &f : IntFields)
        o[QLatin1String(f.Name)] = S.*f.Field;
    for (const TDoubleField &f : DoubleFields)
        o[QLatin1String(f.Name)] = S.*f.Field;
    for (const TBoolField &f : BoolFields)
        o[QLatin1String(f.Name)] = S.*f.Field;
    for (const TBytesField &f : BytesFields)
        o[QLatin1String(f.Name)] = Latin1(S.*f.Field);
    // An invalid clock is written as an empty string, which ReadStateObject accepts.
    o[QLatin1String("Clock")] = S.Clock.isValid() ? S.Clock.toString(Qt::ISODate) : QString();

    QJsonArray names;
    // Every entry of Names is written, empty ones included, so positions are kept.
    for (const QByteArray &n : S.Names)
        names.append(Latin1(n));
    o[QLatin1String("Names")] = names;

    QJsonArray table;
    for (const auto &e : S.RoomTable)
        table.append(QJsonObject {{QLatin1String("UserCode"), Latin1(e.first)}, {QLatin1String("RoomAddr"), Latin1(e.second)}});
    o[QLatin1String("RoomTable")] = table;

    QJsonArray cards;
    for (const TSimCard &c : S.Cards)
        cards.append(QJsonObject {{QLatin1String("CardNo"), c.CardNo}, {QLatin1String("UserCode"), c.UserCode}});
    o[QLatin1String("Cards")] = cards;

    QJsonArray online;
    for (int a : S.Online)
        online.append(a);
    o[QLatin1String("Online")] = online;

    QJsonArray codes;
    // Only monitor codes set explicitly are saved; addresses using the defaults stay absent.
    for (auto it = S.MonitorCodes.cbegin(); it != S.MonitorCodes.cend(); ++it)
        codes.append(QJsonObject {{QLatin1String("Address"), it.key()},
                                  {QLatin1String("Standby"), it->Standby},
                                  {QLatin1String("Work"), it->Work}});
    o[QLatin1String("MonitorCodes")] = codes;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool SimStateFromJson(const QByteArray &Json, TSimState &State, QString *Error)
{
    QJsonParseError pe {};
    const QJsonDocument doc = QJsonDocument::fromJson(Json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (Error)
            *Error = QStringLiteral("not valid JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset);
        return false;
    }
    if (!doc.isObject()) {
        if (Error)
            *Error = QStringLiteral("does not hold a JSON object");
        return false;
    }
    TSimState s;
    // Reading into a fresh default state means a failure leaves State as it was, and fields absent
    // from the JSON take defaults rather than State's current values.
    if (!ReadStateObject(doc.object(), s, Error))
        return false;
    State = s;
    return true;
}

bool SaveSimState(const TSimState &State, const QString &File, QString *Error)
{
    // QSaveFile writes to a temporary file, and commit replaces File only if every write
    // succeeded, so a failed save leaves the old file intact.
    QSaveFile f(File);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(SimStateToJson(State));
        if (f.commit())
            return true;
    }
    if (Error)
        *Error = QStringLiteral("cannot write state file %1: %2").arg(File, f.errorString());
    return false;
}

bool LoadSimState(const QString &File, TSimState &State, QString *Error)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = QStringLiteral("cannot read state file %1: %2").arg(File, f.errorString());
        return false;
    }
    QString why;
    // The parse or field message is prefixed with the file name.
    if (!SimStateFromJson(f.readAll(), State, &why)) {
        if (Error)
            *Error = QStringLiteral("state file %1: %2").arg(File, why);
        return false;
    }
    return true;
}
