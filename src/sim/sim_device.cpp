/*
 * Acts as the door station for one host command. AnswerHostFrame runs Carry on a copy of
 * TSimState, and Carry dispatches the command code to a reader that builds reply data or to a
 * writer that decodes the payload into the state. The payload codecs share the encodings described
 * below, built from Off/FromOff, Bcd and the card, user-code and address helpers. A failed check
 * throws TRefused through Refuse; AnswerHostFrame catches it, or an EConvertError, discards the
 * copy and reports a refusal. TraceRecordData and the two voltage helpers are exposed through the
 * header as well.
 */
#include "sim/sim_device.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include "common/errors.h"
#include "protocol/frame_codec.h"

/*
 * Every payload begins with the version byte (the host sends "0", or "1"
 * for 0x30 and 0x40; the simulator ignores it). Encodings:
 *   shifted BCD   packed BCD + 0x30 per byte (IntToBcdBytes)
 *   offset byte   value + 0x30
 *   card number   shifted BCD of 4 bytes, 16777215 (46 A7 A2 45) = none
 *   user code     16-bit value, high and low byte each + 0x30; 32 travels
 *                 as 0 and 0 as 0x99
 *   address       offset byte, 32 travels as 0
 */

namespace {

// The voltage of one raw code unit; VoltageRaw divides by it.
constexpr double VoltFactor = 0.02783203125;   // 57/2048

// Thrown only by Refuse and caught in AnswerHostFrame, so a refusal unwinds out of any depth of
// Carry.
struct TRefused {
    QString Why;
};

[[noreturn]] void Refuse(const QString &Why) { throw TRefused {Why}; }

// Wraps to one byte: 0x99 becomes 0xC9, and values from 0xD0 up wrap to bytes below 0x30.
char Off(int Value) { return char((Value + 0x30) & 0xFF); }

// Not QByteArray {a, b}: that is the (size, fill) constructor.
QByteArray Pair(char First, char Second)
{
    QByteArray r;
    r += First;
    r += Second;
    return r;
}
// Reads the byte as unsigned. Any byte below 0x30 gives a negative value, which callers test for,
// and 0xFF gives 0xCF.
int FromOff(char Byte) { return int(quint8(Byte)) - 0x30; }

// Checks only a minimum; bytes past Size are ignored by most callers.
void Need(const QByteArray &Data, int Size)
{
    if (Data.size() < Size)
        Refuse(QStringLiteral("payload of %1 bytes, %2 needed").arg(Data.size()).arg(Size));
}

// Clamps to what Size bytes of two digits each can hold. Bcd(150, 1) sends 99, a negative value
// sends 0, and any Size other than 1 or 2 gets the 8-digit limit.
QByteArray Bcd(int Value, int Size)
{
    const int max = Size == 1 ? 99 : Size == 2 ? 9999 : 99999999;
    return IntToBcdBytes(std::clamp(Value, 0, max), Size);
}

QByteArray Padded(const QByteArray &Bytes, int Size, char Fill = ' ')
{
    // Cuts to Size first and then fills on the right, so the result is exactly Size bytes.
    return Bytes.left(Size).leftJustified(Size, Fill);
}

// Two digits a byte, each byte + 0x30: the shifted BCD of a decimal number;
// a reader that reads a card's number in hexadecimal digits sends them so too.
QByteArray CardBytes(const QString &CardNo)
{
    // A decimal number of up to 8 digits also matches the hex pattern, and reading each digit pair
    // as hex gives packed BCD. "16777215" becomes 16 77 72 15, which is 46 A7 A2 45 after adding
    // 0x30 to each byte. Short numbers are zero-filled on the left first, and other text goes
    // through Bcd, which clamps it to 8 digits.
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hexDigits.match(CardNo).hasMatch())
        return Bcd(CardNo.toInt(), 4);
    const QString digits = CardNo.rightJustified(8, QLatin1Char('0'));
    QByteArray r;
    for (int i = 0; i < 8; i += 2)
        r += char((digits.mid(i, 2).toInt(nullptr, 16) + 0x30) & 0xFF);
    return r;
}

// Every byte minus 0x30 as two hex digits; non-decimal digits are refused.
QString CardFromBytes(const QByteArray &Bytes)
{
    // Pads to eight digits, so card numbers compare as equal-width text in AddCards and
    // DeleteCards.
    const qint64 v = BcdBytesToInt(Bytes);
    return QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0'));
}

QByteArray UserCodeBytes(const QString &UserCode)
{
    // For example, "05" gives 30 35, "32" gives 30 30, and "00" gives 30 C9.
    int v = UserCode.toInt();
    v = v == 32 ? 0 : v == 0 ? 0x99 : v;
    return Pair(Off(v >> 8), Off(v & 0xFF));
}

QString UserCodeFromBytes(char High, char Low)
{
    // Masks each byte to 0..255 before joining them. An empty slot's FF FF yields 0xCFCF and is
    // refused like any value above 32. The result has two digits, such as "05".
    const int raw = ((FromOff(High) & 0xFF) << 8) | (FromOff(Low) & 0xFF);
    const int v = raw == 0 ? 32 : raw == 0x99 ? 0 : raw;
    if (v > 32)
        Refuse(QStringLiteral("user code value %1 out of range").arg(raw));
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Address 1..32 from an offset byte (32 travels as 0).
int AddressFrom(char Byte)
{
    // Bytes 0x31..0x4F give addresses 1..31, and both 0x30 and 0x50 give 32.
    const int a = FromOff(Byte);
    if (a < 0 || a > 32)
        Refuse(QStringLiteral("address byte %1 out of range").arg(quint8(Byte), 2, 16, QLatin1Char('0')));
    return a == 0 ? 32 : a;
}

// Room address text "12" <-> byte 0x42 (the two characters as a hex byte + 0x30).
char RoomAddrByte(const QByteArray &Addr) { return char((Addr.toInt(nullptr, 16) + 0x30) & 0xFF); }
// Reverses RoomAddrByte: byte 0x42 gives 0x12 and the text "12". A byte below 0x30 wraps, so 0x20
// gives "F0".
QByteArray RoomAddrText(char Byte)
{
    return QByteArray::number((quint8(Byte) - 0x30) & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// "01" reports success and "00" failure.
QByteArray Status(bool Done) { return QByteArray("0") + (Done ? '1' : '0'); }

// The card commands that answer with a Status. A refusal of one of them still replies "00" rather
// than going unacknowledged.
bool IsStatusCommand(quint8 Code) { return (Code >= 0xC2 && Code <= 0xC7) || Code == 0xC9; }

// ---- parameters 0x30 .. 0x40

void WriteParams(TSimState &S, const QByteArray &D)
{
    // Layout: version, four 2-byte BCD times, a 1-byte BCD unlock time, then four offset bytes;
    // any extra bytes are ignored.
    Need(D, 14);
    const int mon = int(BcdBytesToInt(D.mid(1, 2)));
    const int cam = int(BcdBytesToInt(D.mid(3, 2)));
    const int wait = int(BcdBytesToInt(D.mid(5, 2)));
    const int talk = int(BcdBytesToInt(D.mid(7, 2)));
    const int unlock = int(BcdBytesToInt(D.mid(9, 1)));
    S.MonTime = mon;
    S.CamSwitchTime = cam;
    S.WaitTime = wait;
    S.TalkTime = talk;
    S.UnlockTime = unlock;
    S.MonSpeak = FromOff(D[10]) & 0xFF;
    S.MonUnLock = FromOff(D[11]) & 0xFF;
    S.UnlockRelay = FromOff(D[12]) & 0xFF;
    S.RingNum = FromOff(D[13]) & 0xFF;
}

QByteArray DeviceInfo(const TSimState &S)
{
    // Layout: "1", the settings written by 0x30 without the ring count, the versions and model
    // padded to 15, 8 and 10 bytes, the serial, two voltage codes, and finally the ring count.
    QByteArray r("1");
    r += Bcd(S.MonTime, 2) + Bcd(S.CamSwitchTime, 2) + Bcd(S.WaitTime, 2) + Bcd(S.TalkTime, 2);
    r += Bcd(S.UnlockTime, 1);
    r += Off(S.MonSpeak);
    r += Off(S.MonUnLock);
    r += Off(S.UnlockRelay);
    r += Padded(S.HDVersion.toLatin1(), 15);
    r += Padded(S.SoftVersion.toLatin1(), 8);
    r += Padded(S.Model.toLatin1(), 10);
    // The first two digit pairs travel as offset bytes of their values and the last six digits as
    // text, so "1234567890" sends 3C 52 "567890". A short serial is filled with '0' on the right.
    const QByteArray serial = Padded(S.Serial.toLatin1(), 10, '0');
    r += Off(serial.left(2).toInt());
    r += Off(serial.mid(2, 2).toInt());
    r += serial.mid(4, 6);
    r += VoltageCodeBytes(VoltageRaw(S.StandbyVoltage, 4.4));
    r += VoltageCodeBytes(VoltageRaw(S.WorkVoltage, 5.3));
    r += Off(S.RingNum);
    return r;
}

void WriteSerial(TSimState &S, const QByteArray &D)
{
    // Reverses DeviceInfo's serial layout, so 3C 52 "567890" stores "1234567890". A pair value
    // outside 0..99 or a non-digit in the text refuses it.
    Need(D, 9);
    const int p1 = FromOff(D[1]);
    const int p2 = FromOff(D[2]);
    const QByteArray rest = D.mid(3, 6);
    bool digits = p1 >= 0 && p1 <= 99 && p2 >= 0 && p2 <= 99;
    for (char c : rest)
        digits = digits && c >= '0' && c <= '9';
    if (!digits)
        Refuse(QStringLiteral("serial number is not ten digits"));
    S.Serial = QStringLiteral("%1%2").arg(p1, 2, 10, QLatin1Char('0')).arg(p2, 2, 10, QLatin1Char('0'))
               + QString::fromLatin1(rest);
}

void WriteTag(TSimState &S, const QByteArray &D)
{
    Need(D, 2);
    // Selectors '0', '1' and '2' set the project name, the device name and the map. Any other
    // selector byte writes the name of the address in D[2].
    switch (D[1]) {
    case '0':
        S.ProjectName = D.mid(2);
        break;
    case '1':
        S.DeviceName = D.mid(2);
        break;
    case '2':
        // The map is kept in 10 + 34 bytes.
        S.MapType = Padded(D.mid(2, 10), 10, '#');
        S.MapStr = Padded(D.mid(12), 34, char(0xFF));
        break;
    default:
        Need(D, 3);
        // AddressFrom bounds the index to 0..31.
        S.Names[AddressFrom(D[2]) - 1] = D.mid(3);
        break;
    }
}

QByteArray ReadTag(const TSimState &S, const QByteArray &D)
{
    Need(D, 2);
    QByteArray r("0");
    r += D[1];
    // Only selector '3' reads a name; an unknown selector gets just "0" and its own echo.
    switch (D[1]) {
    case '0':
        return r + S.ProjectName;
    case '1':
        return r + S.DeviceName;
    case '2':
        return r + Padded(S.MapType, 10, '#') + Padded(S.MapStr, 34, char(0xFF));
    case '3': {
        Need(D, 3);
        const int addr = AddressFrom(D[2]);
        return r + D[2] + S.Names[addr - 1];
    }
    default:
        return r;
    }
}

// Bit (n mod 7) of byte n div 7 for address n, address 32 at index 0.
QByteArray NameSlots(const TSimState &S)
{
    // Five bytes of seven bits cover indices 0..31, and bit 7 stays clear. Address 9 sets bit 2 of
    // byte 1, and address 32 sets bit 0 of byte 0.
    QByteArray flags(5, '\0');
    for (int addr = 1; addr <= 32; ++addr) {
        if (S.Names[addr - 1].isEmpty())
            continue;
        const int index = addr == 32 ? 0 : addr;
        flags[index / 7] = char(flags[index / 7] | (1 << (index % 7)));
    }
    return QByteArray("0") + flags;
}

QByteArray AdvParams(const TSimState &S)
{
    // Order: the 11 offset-byte settings, monitor address, language, unlock code 1, input mode,
    // room table mode, unlock code 2, then three counters of 4 bytes each, clamped to 0..9999.
    QByteArray r("0");
    for (int v : {S.CardMemory, S.DoorplateMode, S.DSIMTalking, S.DSNTTalking, S.ToneSelect, S.ToneVoluem,
                  S.DateMode, S.TimeMode, S.NameListDisplayMode, S.WorkingMode, S.DisplayMode})
        r += Off(v);
    // The host reads the byte "4" as address 00.
    r += S.MRAddr.toInt() == 0 ? '4' : Off(S.MRAddr.toInt());
    r += Off(S.Language);
    r += Padded(S.Unlockcode1, 4);
    r += Padded(S.InputMode, 8);
    r += Off(S.RoomTableMode);
    r += Padded(S.Unlockcode2, 4);
    for (int v : {S.TotalCallCount, S.SuccCallCount, S.UnLockCount})
        r += IntToZeroBytes(std::clamp(v, 0, 9999), 4);
    return r;
}

// The codes and input mode have 4, 8 and 4 bytes in the door station's
// layout (35 bytes in all). A payload without both unlock codes (27 bytes)
// is also taken, as unlock codes left unset; any other length cannot be
// split into the fields and is refused.
void WriteAdvParams(TSimState &S, const QByteArray &D)
{
    // The first 18 bytes are fixed: version, 11 settings, five 1-byte BCD clock fields and a
    // weekday byte. The tail is then 4+8+1+4 = 17 bytes, or 8+1 = 9 bytes without the unlock
    // codes.
    Need(D, 19);
    const QByteArray tail = D.mid(18);
    if (tail.size() != 17 && tail.size() != 9)
        Refuse(QStringLiteral("advanced parameters of %1 bytes fit neither 35 nor 27").arg(D.size()));
    const int year = int(BcdBytesToInt(D.mid(12, 1)));
    const int month = int(BcdBytesToInt(D.mid(13, 1)));
    const int day = int(BcdBytesToInt(D.mid(14, 1)));
    const int hour = int(BcdBytesToInt(D.mid(15, 1)));
    const int minute = int(BcdBytesToInt(D.mid(16, 1)));
    const int weekDay = FromOff(D[17]);
    // The two-digit year counts from 2000. The clock is checked before any field is written.
    const QDate date(2000 + year, month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid() || weekDay < 0 || weekDay > 6)
        Refuse(QStringLiteral("clock %1-%2-%3 %4:%5 day %6 is not a valid time")
                   .arg(year).arg(month).arg(day).arg(hour).arg(minute).arg(weekDay));

    // Same order as the first 11 bytes of AdvParams, so a read returns what was written.
    int *const fields[] = {&S.CardMemory, &S.DoorplateMode, &S.DSIMTalking, &S.DSNTTalking, &S.ToneSelect,
                           &S.ToneVoluem, &S.DateMode, &S.TimeMode, &S.NameListDisplayMode, &S.WorkingMode,
                           &S.DisplayMode};
    for (int i = 0; i < 11; ++i)
        *fields[i] = FromOff(D[1 + i]) & 0xFF;
    S.Clock = QDateTime(date, time);
    S.ClockWeekDay = weekDay;
    if (tail.size() == 17) {
        S.Unlockcode1 = tail.mid(0, 4);
        S.InputMode = tail.mid(4, 8);
        S.RoomTableMode = FromOff(tail[12]) & 0xFF;
        S.Unlockcode2 = tail.mid(13, 4);
    } else {
        S.Unlockcode1.clear();
        S.InputMode = tail.mid(0, 8);
        S.RoomTableMode = FromOff(tail[8]) & 0xFF;
        S.Unlockcode2.clear();
    }
}

// ---- room table 0x82 .. 0x85

/*
 * Room table entry, 11 bytes: user code right-aligned in 8 bytes, "0",
 * address as shifted BCD, 0xFF. The host reads neither byte 8 nor byte 10.
 */
QByteArray PackEntry(const QPair<QByteArray, QByteArray> &E, bool PreferMarkers)
{
    // For example, {"101", "12"} packs as five spaces, "101", "0", 0x42, 0xFF. With markers the
    // two unread bytes become 0x02 and 0x03, and codes longer than 8 keep their first 8
    // characters.
    QByteArray r = E.first.left(8).rightJustified(8, ' ');
    r += PreferMarkers ? char(0x02) : '0';
    r += RoomAddrByte(E.second);
    r += PreferMarkers ? char(0x03) : char(0xFF);
    return r;
}

void WriteRoomTable(TSimState &S, const QByteArray &D)
{
    Need(D, 4);
    // Layout: version, a 1-based start as 2-byte BCD, the entry count as an offset byte, then 11
    // bytes per entry.
    const int start = int(BcdBytesToInt(D.mid(1, 2)));
    const int count = FromOff(D[3]);
    if (count < 0)
        Refuse(QStringLiteral("negative entry count"));
    Need(D, 4 + 11 * count);
    const int pos = start - 1;   // the host writes from position 1
    // The start may point at most one past the end. With 5 entries, start 6 appends and start 7 is
    // refused.
    if (pos < 0 || pos > S.RoomTable.size())
        Refuse(QStringLiteral("start position %1 leaves a gap in a table of %2").arg(start).arg(S.RoomTable.size()));
    if (pos + count > SimMaxRoomTable)
        Refuse(QStringLiteral("room table would exceed %1 entries").arg(SimMaxRoomTable));
    // Entries overwrite from pos and append once past the end. The user code is trimmed, and the
    // address comes from byte 9.
    for (int i = 0; i < count; ++i) {
        const QByteArray e = D.mid(4 + 11 * i, 11);
        const QPair<QByteArray, QByteArray> entry {e.left(8).trimmed(), RoomAddrText(e[9])};
        if (pos + i < S.RoomTable.size())
            S.RoomTable[pos + i] = entry;
        else
            S.RoomTable.append(entry);
    }
}

QByteArray ReadRoomTable(const TSimState &S, const QByteArray &D, bool PreferMarkers)
{
    Need(D, 3);
    // At most 7 entries go in one reply. With 10 entries, start 7 returns 3; a start past the end
    // returns a count of 0 and no entries.
    const int start = int(BcdBytesToInt(D.mid(1, 2)));   // zero-based here
    const int end = std::min<int>(start + 7, S.RoomTable.size());
    const int count = std::max(0, end - start);
    QByteArray r("0");
    r += Bcd(start, 2);
    r += Off(count);
    for (int i = start; i < end; ++i)
        r += PackEntry(S.RoomTable[i], PreferMarkers);
    return r;
}

// ---- monitors 0x95 .. 0x97

QByteArray OnlineCheck(const TSimState &S, const QByteArray &D, bool PreferMarkers)
{
    Need(D, 2);
    const bool online = S.Online.contains(AddressFrom(D[1]));
    // Echoes the address byte. '0' means online; otherwise the byte is '1', or 0x03 with markers.
    return QByteArray("0") + D[1] + (online ? '0' : PreferMarkers ? char(0x03) : '1');
}

QByteArray AllOnline(const TSimState &S)
{
    QByteArray r("0");
    // 32 bytes, one per address from 1 to 32 in order.
    for (int a = 1; a <= 32; ++a)
        r += S.Online.contains(a) ? '0' : '1';
    return r;
}

QByteArray Diagnose(const TSimState &S, const QByteArray &D)
{
    Need(D, 2);
    const int addr = AddressFrom(D[1]);
    QByteArray r("0");
    r += D[1];
    // An offline address gives four 0x80 bytes, which VoltageCodeBytes cannot produce because its
    // bytes stay at or below 0x7F.
    if (!S.Online.contains(addr))
        return r + QByteArray(4, char(0x80));
    const TSimMonitorCodes codes = MonitorCodesFor(S, addr);
    return r + VoltageCodeBytes(codes.Standby) + VoltageCodeBytes(codes.Work);
}

// ---- cards 0xC0 .. 0xC9

void NeedAccess(const TSimState &S)
{
    if (!S.HaveAccess)
        Refuse(QStringLiteral("no access control"));
}

QByteArray CardSummary(const TSimState &S)
{
    QByteArray r("0");
    r += S.HaveAccess ? '1' : '0';
    // Without access control, the count is 0 and both master cards are the no-card number. Bcd
    // clamps the count at 9999.
    r += Bcd(S.HaveAccess ? int(S.Cards.size()) : 0, 2);
    r += CardBytes(S.HaveAccess ? S.MCardAdd : QLatin1String(SimNoCard));
    r += CardBytes(S.HaveAccess ? S.MCardDel : QLatin1String(SimNoCard));
    return r;
}

/*
 * Card frame f: version, one byte the host does not read, f as an offset
 * byte, then 15 slots (10 in frame 66) of card number and user code holding
 * the cards 15f .. 15f+14. An empty slot has user-code bytes FF FF.
 */
QByteArray CardFrame(const TSimState &S, const QByteArray &D, bool PreferMarkers)
{
    Need(D, 2);
    // For example, frame 2 holds cards 30 to 44, and frame 66 holds cards 990 to 999. A frame byte
    // below 0x30, or no access control, returns the header only.
    const int frame = FromOff(D[1]);
    QByteArray r("0");
    r += PreferMarkers ? char(0x02) : '0';
    r += D[1];
    if (!S.HaveAccess || frame < 0)
        return r;
    const int slotCount = frame == 66 ? 10 : 15;
    for (int i = 0; i < slotCount; ++i) {
        const int index = frame * 15 + i;
        if (index < S.Cards.size()) {
            r += CardBytes(S.Cards[index].CardNo) + UserCodeBytes(S.Cards[index].UserCode);
        } else {
            // An empty slot carries the no-card number, or 02 03 02 03 with markers, followed by
            // user-code bytes FF FF.
            r += PreferMarkers ? QByteArray("\x02\x03\x02\x03", 4) : CardBytes(QLatin1String(SimNoCard));
            r += QByteArray(2, char(0xFF));
        }
    }
    return r;
}

void DeleteCards(TSimState &S, const QByteArray &D)
{
    NeedAccess(S);
    Need(D, 2);
    // The count has no upper bound here. A card number that fails conversion refuses the whole
    // frame.
    const int count = FromOff(D[1]);
    if (count < 0)
        Refuse(QStringLiteral("negative card count"));
    Need(D, 2 + 4 * count);
    QList<QString> gone;
    for (int i = 0; i < count; ++i)
        gone.append(CardFromBytes(D.mid(2 + 4 * i, 4)));
    // Every held card whose number is listed is dropped; listed numbers that are not held change
    // nothing.
    S.Cards.removeIf([&](const TSimCard &c) { return gone.contains(c.CardNo); });
}

// A card already held keeps its place and takes the new user code.
void AddCards(TSimState &S, const QByteArray &D)
{
    NeedAccess(S);
    Need(D, 2);
    const int count = FromOff(D[1]);
    // Edits a copy of the list, so the card limit is checked on the result of the whole frame.
    if (count < 0 || count > 15)
        Refuse(QStringLiteral("%1 cards in one frame, at most 15").arg(count));
    Need(D, 2 + 6 * count);
    QList<TSimCard> cards = S.Cards;
    for (int i = 0; i < count; ++i) {
        const QByteArray slot = D.mid(2 + 6 * i, 6);
        const TSimCard card {CardFromBytes(slot.left(4)), UserCodeFromBytes(slot[4], slot[5])};
        // The no-card number, and any number that sorts above it as text, is refused.
        if (card.CardNo >= QLatin1String(SimNoCard))
            Refuse(QStringLiteral("card number %1 out of range").arg(card.CardNo));
        auto held = std::find_if(cards.begin(), cards.end(), [&](const TSimCard &c) { return c.CardNo == card.CardNo; });
        if (held != cards.end())
            held->UserCode = card.UserCode;
        else
            cards.append(card);
    }
    if (cards.size() > SimMaxCards)
        Refuse(QStringLiteral("more than %1 cards").arg(SimMaxCards));
    S.Cards = cards;
}

QString MasterCard(const TSimState &S, const QByteArray &D)
{
    NeedAccess(S);
    Need(D, 5);
    // The master card number sits in bytes 1 to 4 of the payload.
    return CardFromBytes(D.mid(1, 4));
}

TSimAnswer Carry(TSimState &S, quint8 Code, const QByteArray &D, bool PreferMarkers)
{
    // Write-only commands return an answer with no reply, which is acknowledged by default. 0x38,
    // 0x93 and 0x94 are accepted and change nothing, 0xC4 and 0xC7 share the add handler, and an
    // unknown code is refused.
    TSimAnswer a;
    auto reply = [&a](const QByteArray &Data) {
        a.HasReply = true;
        a.Reply = Data;
    };
    switch (Code) {
    case 0x30: WriteParams(S, D); break;
    case 0x31: reply(DeviceInfo(S)); break;
    case 0x32: WriteSerial(S, D); break;
    case 0x33: WriteTag(S, D); break;
    case 0x34: reply(NameSlots(S)); break;
    case 0x35:
        for (QByteArray &name : S.Names)
            name.clear();
        break;
    case 0x36: reply(ReadTag(S, D)); break;
    case 0x37: reply(QByteArray("0") + Padded(S.Model.toLatin1(), 10)); break;
    case 0x38: break;
    case 0x39: reply(AdvParams(S)); break;
    case 0x40: WriteAdvParams(S, D); break;
    case 0x82: WriteRoomTable(S, D); break;
    case 0x83: reply(ReadRoomTable(S, D, PreferMarkers)); break;
    case 0x84: reply(QByteArray("0") + Bcd(int(S.RoomTable.size()), 2)); break;
    case 0x85: S.RoomTable.clear(); break;
    case 0x90: S.Tracing = true; break;
    case 0x92: S.Tracing = false; break;
    case 0x93:
    case 0x94: break;
    case 0x95: reply(OnlineCheck(S, D, PreferMarkers)); break;
    case 0x96: reply(AllOnline(S)); break;
    case 0x97: reply(Diagnose(S, D)); break;
    case 0xC0: reply(CardSummary(S)); break;
    case 0xC1: reply(CardFrame(S, D, PreferMarkers)); break;
    case 0xC2:
        NeedAccess(S);
        S.Cards.clear();
        reply(Status(true));
        break;
    case 0xC3: DeleteCards(S, D); reply(Status(true)); break;
    case 0xC4:
    case 0xC7: AddCards(S, D); reply(Status(true)); break;
    case 0xC5: S.MCardAdd = MasterCard(S, D); reply(Status(true)); break;
    case 0xC6: S.MCardDel = MasterCard(S, D); reply(Status(true)); break;
    case 0xC8:
        // The presented card is reported only with access control and after 0xC9 armed the reader;
        // otherwise the no-card number is sent.
        reply(QByteArray("0") + CardBytes(S.HaveAccess && S.ReaderArmed ? S.PresentedCard : QLatin1String(SimNoCard)));
        break;
    case 0xC9:
        NeedAccess(S);
        // Arming resets the presented card, so a card presented earlier is not reported.
        S.ReaderArmed = true;
        S.PresentedCard = QLatin1String(SimNoCard);
        reply(Status(true));
        break;
    default:
        Refuse(QStringLiteral("unknown command"));
    }
    return a;
}

} // namespace

TSimAnswer AnswerHostFrame(TSimState &State, quint8 Code, const QByteArray &Data, bool PreferMarkers)
{
    // Work on a copy so a refused request leaves nothing half done.
    TSimState s = State;
    // Only TRefused and EConvertError become refusals. The caller's State is replaced only when
    // Carry returned normally.
    QString why;
    try {
        TSimAnswer a = Carry(s, Code, Data, PreferMarkers);
        State = s;
        return a;
    } catch (const TRefused &r) {
        why = r.Why;
    } catch (const EConvertError &e) {
        why = e.Message();
    }
    TSimAnswer a;
    a.Refusal = why;
    // A status command still gets an acknowledgement and the reply "00"; any other command gets a
    // negative acknowledgement and no reply.
    if (IsStatusCommand(Code)) {
        a.HasReply = true;
        a.Reply = Status(false);
    } else {
        a.Accepted = false;
    }
    return a;
}

QByteArray TraceRecordData(int Index, bool PreferMarkers)
{
    static const quint8 codes[] = {0x95, 0x31, 0x84, 0xC8, 0x36};
    // Example for Index 12: source 13 is sent as byte 0x13, the status byte is '0', the code is
    // 0x84, and the index bytes are 00 0C. Index 3 is marked failed.
    const int src = Index % 32 + 1;
    QByteArray r;
    r += PreferMarkers ? char(0x02) : '0';
    r += Index % 4 == 3 ? '1' : '0';   // every fourth transfer failed
    r += char(((src / 10) << 4) | (src % 10));   // addresses read back as decimal
    r += char(0x00);
    r += char(codes[Index % 5]);
    if (PreferMarkers)
        r += QByteArray("\x02\x03\x03\x02", 4);
    // Only the low 16 bits of Index are sent, high byte first.
    r += char((Index >> 8) & 0xFF);
    r += char(Index & 0xFF);
    return r;
}

QByteArray VoltageCodeBytes(int Raw)
{
    // Clamped to 10 bits and split into 3 + 7 bits: 700 sends 05 3C and 1023 sends 07 7F.
    const int r = std::clamp(Raw, 0, 1023);
    return Pair(char((r >> 7) & 0x07), char(r & 0x7F));
}

int VoltageRaw(double Volts, double Offset)
{
    // Rounded to the nearest code. For 5.0 V over a 4.4 V offset, 0.6 / VoltFactor ≈ 21.56, which
    // gives 22; voltages below the offset give 0.
    return std::clamp(int(std::lround((Volts - Offset) / VoltFactor)), 0, 1023);
}
