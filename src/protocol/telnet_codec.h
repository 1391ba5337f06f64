#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

// The Telnet layer of an RFC 2217 device server, with no I/O: bytes from
// the network go in, the line's bytes and the answers owed to the server
// come out. Kept pure so it can be fuzzed like the frame receiver.
//
// On the wire (RFC 854, 855, 856, 2217):
//   IAC (255) doubles a data byte 255 in both directions;
//   IAC WILL/WONT/DO/DONT <option> negotiates an option;
//   IAC SB <option> <bytes> IAC SE carries an option's sub-negotiation;
//   COM-PORT (option 44) requests are SB 44 <command> <value>, and the
//   server answers each with command + 100 and the value it applied.
namespace Telnet {
constexpr std::uint8_t IAC = 255;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t SB = 250;
constexpr std::uint8_t SE = 240;

constexpr std::uint8_t OptBinary = 0;
constexpr std::uint8_t OptEcho = 1;
constexpr std::uint8_t OptSuppressGoAhead = 3;
constexpr std::uint8_t OptComPort = 44;

// COM-PORT commands, client to server; the server answers with + 100.
constexpr std::uint8_t SetBaudRate = 1;
constexpr std::uint8_t SetDataSize = 2;
constexpr std::uint8_t SetParity = 3;
constexpr std::uint8_t SetStopSize = 4;
constexpr std::uint8_t SetControl = 5;
constexpr std::uint8_t NotifyLineState = 6;
constexpr std::uint8_t NotifyModemState = 7;
constexpr std::uint8_t PurgeData = 12;
constexpr std::uint8_t ServerOffset = 100;

constexpr std::uint8_t ParityNone = 1;
constexpr std::uint8_t StopBitsOne = 1;
constexpr std::uint8_t ControlNoFlow = 1;
constexpr std::uint8_t PurgeBoth = 3;

// A data byte 255 doubled.
QByteArray Escape(const QByteArray &Data);
QByteArray Command(std::uint8_t Verb, std::uint8_t Option);
// IAC SB 44 <Cmd> <Value, escaped> IAC SE.
QByteArray ComPortRequest(std::uint8_t Cmd, const QByteArray &Value);
} // namespace Telnet

// One Telnet connection to an RFC 2217 server, seen from the client.
class TRfc2217Session {
public:
    // What to send first: binary mode both ways, the COM-PORT option, the
    // line settings (Baud, 8 data bits, no parity, one stop bit, no flow
    // control) and a purge of the server's buffers.
    QByteArray Start(std::uint32_t Baud);

    // Takes bytes from the server: the line's bytes are appended to Data,
    // the negotiation answers owed to the server to Reply. Any split of the
    // stream gives the same result.
    void Receive(const char *Bytes, qsizetype Size, QByteArray &Data, QByteArray &Reply);

    // What to send for these line bytes.
    static QByteArray Encode(const QByteArray &LineBytes) { return Telnet::Escape(LineBytes); }

    // The server answered all four line settings.
    bool SettingsAnswered() const;
    // It refused the COM-PORT option outright.
    bool ComPortRefused() const { return FComPortRefused; }
    // Empty when the answers match what was asked; else what differs
    // ("the server set 4800 baud").
    QString SettingsProblem() const;
    // Line-state and modem-state notices taken (they carry no line data).
    int Notices() const { return FNotices; }

private:
    void Negotiate(std::uint8_t Verb, std::uint8_t Option, QByteArray &Reply);
    void SubNegotiation(const QByteArray &Sub);

    enum class TState { Data, Iac, Verb, Sub, SubIac };
    TState FState = TState::Data;
    std::uint8_t FVerb = 0;
    QByteArray FSub;

    struct TOption {
        bool Us = false;        // we do it
        bool Him = false;       // the server does it
        bool AskedWill = false; // our WILL waits for an answer
        bool AskedDo = false;   // our DO waits for an answer
    };
    std::array<TOption, 256> FOptions {};

    std::uint32_t FBaud = 0;
    std::optional<std::uint32_t> FAnsweredBaud;
    std::optional<std::uint8_t> FAnsweredDataSize;
    std::optional<std::uint8_t> FAnsweredParity;
    std::optional<std::uint8_t> FAnsweredStopSize;
    bool FComPortRefused = false;
    int FNotices = 0;
};
