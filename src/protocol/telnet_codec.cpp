/*
 * Builds and parses the Telnet byte stream for an RFC 2217 COM-PORT session. Start() produces the
 * opening negotiation and the requests for baud, 8 data bits, no parity, one stop bit, no flow
 * control and a purge. Receive() runs a byte-at-a-time state machine whose state (FState, FVerb,
 * FSub) survives between calls, so a command split across reads still decodes. Line data goes to
 * Data, option answers to Reply, and the server's COM-PORT answers are stored for
 * SettingsAnswered() and SettingsProblem(), which compare against the baud that Start() saved.
 */
#include "protocol/telnet_codec.h"

namespace {

// A sub-negotiation longer than this is no COM-PORT answer; its bytes are
// dropped so a broken server cannot grow the buffer.
constexpr qsizetype MaxSubBytes = 64;

// Options we enable on our side when the server sends DO; a DO for any other option gets WONT.
bool WeDo(std::uint8_t Option)
{
    return Option == Telnet::OptBinary || Option == Telnet::OptSuppressGoAhead || Option == Telnet::OptComPort;
}

// An echoing server would send our frames back to us as if from the bus.
bool HeMayDo(std::uint8_t Option)
{
    // Only these three are accepted from the server; any other WILL, echo included, gets DONT.
    return Option == Telnet::OptBinary || Option == Telnet::OptSuppressGoAhead || Option == Telnet::OptComPort;
}

} // namespace

namespace Telnet {

// Doubles every IAC byte so the peer reads it as data, not as a command; for example 41 FF becomes
// 41 FF FF. Input without IAC is returned as it is.
QByteArray Escape(const QByteArray &Data)
{
    if (!Data.contains(char(IAC)))
        return Data;
    QByteArray out;
    out.reserve(Data.size() + 8);
    for (const char c : Data) {
        out += c;
        if (std::uint8_t(c) == IAC)
            out += c;
    }
    return out;
}

QByteArray Command(std::uint8_t Verb, std::uint8_t Option)
{
    const char bytes[] = {char(IAC), char(Verb), char(Option)};
    return QByteArray(bytes, 3);
}

QByteArray ComPortRequest(std::uint8_t Cmd, const QByteArray &Value)
{
    // The frame is IAC SB COM-PORT command value IAC SE. The value is escaped so that an IAC byte
    // inside a baud value cannot end the frame early.
    const char head[] = {char(IAC), char(SB), char(OptComPort), char(Cmd)};
    QByteArray out(head, 4);
    out += Escape(Value);
    out += char(IAC);
    out += char(SE);
    return out;
}

} // namespace Telnet

QByteArray TRfc2217Session::Start(std::uint32_t Baud)
{
    using namespace Telnet;
    FBaud = Baud;
    QByteArray out;
    for (const std::uint8_t option : {OptBinary, OptComPort}) {
        // AskedWill is set before sending, so the server's DO answering this WILL is not answered
        // again in Negotiate().
        FOptions[option].AskedWill = true;
        out += Command(WILL, option);
    }
    FOptions[OptBinary].AskedDo = true;
    out += Command(DO, OptBinary);
    // The baud is sent most significant byte first: 9600 is 0x00002580, giving the bytes 00 00 25
    // 80.
    const char baudBytes[] = {char(Baud >> 24), char(Baud >> 16), char(Baud >> 8), char(Baud)};
    const QByteArray baud(baudBytes, 4);
    out += ComPortRequest(SetBaudRate, baud);
    out += ComPortRequest(SetDataSize, QByteArray(1, char(8)));
    out += ComPortRequest(SetParity, QByteArray(1, char(ParityNone)));
    out += ComPortRequest(SetStopSize, QByteArray(1, char(StopBitsOne)));
    out += ComPortRequest(SetControl, QByteArray(1, char(ControlNoFlow)));
    out += ComPortRequest(PurgeData, QByteArray(1, char(PurgeBoth)));
    return out;
}

void TRfc2217Session::Receive(const char *Bytes, qsizetype Size, QByteArray &Data, QByteArray &Reply)
{
    using namespace Telnet;
    for (qsizetype i = 0; i < Size; ++i) {
        const std::uint8_t b = std::uint8_t(Bytes[i]);
        switch (FState) {
        case TState::Data:
            if (b == IAC)
                FState = TState::Iac;
            else
                Data += char(b);
            break;
        case TState::Iac:
            if (b == IAC) {
                Data += char(b);
                FState = TState::Data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                FVerb = b;
                FState = TState::Verb;
            } else if (b == SB) {
                FSub.clear();
                FState = TState::Sub;
            } else {
                // NOP, GA, AYT and the rest carry nothing for the line.
                FState = TState::Data;
            }
            break;
        case TState::Verb:
            // The byte after WILL, WONT, DO or DONT is the option it refers to.
            Negotiate(FVerb, b, Reply);
            FState = TState::Data;
            break;
        case TState::Sub:
            if (b == IAC)
                FState = TState::SubIac;
            else if (FSub.size() < MaxSubBytes)
                FSub += char(b);
            break;
        case TState::SubIac:
            if (b == IAC) {
                if (FSub.size() < MaxSubBytes)
                    FSub += char(b);
                FState = TState::Sub;
            } else if (b == SE) {
                SubNegotiation(FSub);
                FSub.clear();
                FState = TState::Data;
            } else {
                // A command inside an unfinished sub-negotiation ends it
                // unread; the byte is taken as the command it is.
                FSub.clear();
                FState = TState::Iac;
                // Stepping back lets the loop read this byte again in the Iac state.
                --i;
            }
            break;
        }
    }
}

// Answers only what changes an option's state, so two sides never loop.
void TRfc2217Session::Negotiate(std::uint8_t Verb, std::uint8_t Option, QByteArray &Reply)
{
    using namespace Telnet;
    TOption &o = FOptions[Option];
    switch (Verb) {
    case WILL:
        if (HeMayDo(Option)) {
            // A WILL that answers our own DO, or names an option already on, gets no reply.
            if (!o.Him && !o.AskedDo)
                Reply += Command(DO, Option);
            o.Him = true;
        } else if (!o.AskedDo || o.Him) {
            Reply += Command(DONT, Option);
        }
        o.AskedDo = false;
        break;
    case WONT:
        if (o.Him && !o.AskedDo)
            Reply += Command(DONT, Option);
        o.Him = false;
        o.AskedDo = false;
        break;
    case DO:
        if (WeDo(Option)) {
            if (!o.Us && !o.AskedWill)
                Reply += Command(WILL, Option);
            o.Us = true;
        } else {
            Reply += Command(WONT, Option);
        }
        o.AskedWill = false;
        break;
    case DONT:
        if (o.Us && !o.AskedWill)
            Reply += Command(WONT, Option);
        // Once the server refuses COM-PORT, FComPortRefused stays set.
        if (Option == OptComPort)
            FComPortRefused = true;
        o.Us = false;
        o.AskedWill = false;
        break;
    default:
        break;
    }
}

void TRfc2217Session::SubNegotiation(const QByteArray &Sub)
{
    using namespace Telnet;
    // FSub holds everything after SB, so its first byte is the option and its second is the
    // command.
    if (Sub.size() < 2 || std::uint8_t(Sub.at(0)) != OptComPort)
        return;
    const std::uint8_t cmd = std::uint8_t(Sub.at(1));
    const QByteArray value = Sub.mid(2);
    // Server answers carry the command number plus ServerOffset; lower numbers are client requests
    // and are ignored.
    if (cmd < ServerOffset || value.isEmpty())
        return;
    switch (cmd - ServerOffset) {
    case SetBaudRate:
        if (value.size() == 4)
            FAnsweredBaud = (std::uint32_t(std::uint8_t(value[0])) << 24) | (std::uint32_t(std::uint8_t(value[1])) << 16)
                | (std::uint32_t(std::uint8_t(value[2])) << 8) | std::uint32_t(std::uint8_t(value[3]));
        break;
    case SetDataSize:
        FAnsweredDataSize = std::uint8_t(value[0]);
        break;
    case SetParity:
        FAnsweredParity = std::uint8_t(value[0]);
        break;
    case SetStopSize:
        FAnsweredStopSize = std::uint8_t(value[0]);
        break;
    case NotifyLineState:
    case NotifyModemState:
        ++FNotices;
        break;
    default:
        break;
    }
}

bool TRfc2217Session::SettingsAnswered() const
{
    // True only after the server has answered all four settings, whatever their values.
    return FAnsweredBaud && FAnsweredDataSize && FAnsweredParity && FAnsweredStopSize;
}

QString TRfc2217Session::SettingsProblem() const
{
    // A UART takes far more than 1 % of speed error; a server may round.
    if (FAnsweredBaud) {
        const std::uint32_t got = *FAnsweredBaud;
        const std::uint32_t diff = got > FBaud ? got - FBaud : FBaud - got;
        // This is a 1 % check. With FBaud 9600, an answer of 9700 gives 100·100 = 10000 > 9600 and
        // is a problem, while 9650 gives 5000 and passes. The 64-bit product cannot overflow.
        if (std::uint64_t(diff) * 100 > std::uint64_t(FBaud))
            return QStringLiteral("the server set %1 baud instead of %2").arg(got).arg(FBaud);
    }
    if (FAnsweredDataSize && *FAnsweredDataSize != 8)
        return QStringLiteral("the server set %1 data bits instead of 8").arg(*FAnsweredDataSize);
    if (FAnsweredParity && *FAnsweredParity != Telnet::ParityNone)
        return QStringLiteral("the server set a parity instead of none");
    if (FAnsweredStopSize && *FAnsweredStopSize != Telnet::StopBitsOne)
        return QStringLiteral("the server set other stop bits instead of one");
    // An empty string means no answered setting differs; settings still unanswered are not
    // reported here.
    return QString();
}
