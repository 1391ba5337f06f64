#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <QStringList>

#include "protocol/net_address.h"
#include "protocol/serial_port.h"
#include "protocol/telnet_codec.h"

class TNetSocket;
class TWakeEvent;

// The RS-485 line through a device server on the network, raw TCP or
// RFC 2217, as the communication thread's port. It only connects.
//
// A refused or unanswered connection is tried again at most once a second,
// so a server that is off is not flooded; a lost one is noticed at the
// first read or write that fails, and the thread's reopening brings the
// link back when the server answers again.
class TNetPort : public TSerialPort {
public:
    explicit TNetPort(TNetAddress Address);
    ~TNetPort() override;

    // The address is the port; a COM number means nothing here.
    void SetComPort(std::uint8_t) override {}
    void SetBaud(std::uint32_t Value) override { FBaud = Value; }
    bool Open() override;
    void Close() override;
    bool Opened() const override { return FOpened.load(std::memory_order_acquire); }
    TWaitResult WaitInput(int TimeoutMs, TWakeEvent *Wake = nullptr) override;
    int ReadBytes(char *Buf, int Max) override;
    bool PutString(const QByteArray &aStr) override;
    TPortError LastError() const override;
    QString LastErrorText() const override;
    // Half the round trip (UnknownRoundTripMs until learnt) and a margin
    // for the network's jitter; the thread adds it for each way.
    int LineDelayMs() const override;

    const TNetAddress &Address() const { return FAddress; }
    // From any thread: a connection attempt under way gives up at once and
    // no new one starts. Called when the link stops.
    void Cancel();
    // Lines for the communication log (what the device server said to the
    // COM-PORT settings); each is handed out once. From any thread.
    QStringList TakeNotes();
    // The round trip to the device server and back, in ms, learnt from the
    // shortest time between a write and the first byte back among the last
    // writes (a poll is answered at once, so that is the network's share);
    // -1 until known. From any thread.
    int RoundTripMs() const { return FRoundTripMs.load(std::memory_order_relaxed); }

    // A connection attempt gives up after this long: "host does not answer".
    static constexpr int ConnectTimeoutMs = 3000;
    // How long the COM-PORT settings may take to be answered.
    static constexpr int SettingsWaitMs = 1000;
    // The least time between two connection attempts after a failure.
    static constexpr int RetryMs = 1000;
    // Assumed until the first answer tells: a VPN across a country.
    static constexpr int UnknownRoundTripMs = 300;
    // Added to each way: the round trip learnt is the shortest one.
    static constexpr int JitterMarginMs = 15;

private:
    void Fail(TPortError Error, const QString &Reason);
    void CloseLost(const QString &Reason);
    void Note(const QString &Line);
    bool NegotiateComPort();
    void TakeSample();

    TNetAddress FAddress;
    std::uint32_t FBaud = 9615;
    std::unique_ptr<TNetSocket> FSocket;
    std::unique_ptr<TWakeEvent> FCancel;
    std::atomic<bool> FOpened {false};
    TRfc2217Session FTelnet;
    // Line bytes decoded but not yet handed out.
    QByteArray FPending;
    bool FEverFailed = false;
    std::uint32_t FLastFailTick = 0;

    // Round-trip samples: the tick of the last write still waiting for its
    // first byte back, and the newest samples.
    std::uint32_t FWriteTick = 0;
    bool FWriteWaiting = false;
    std::array<int, 16> FSamples {};
    int FSampleCount = 0;
    int FSampleNext = 0;
    std::atomic<int> FRoundTripMs {-1};

    mutable std::mutex FLock;
    TPortError FLastError = TPortError::None;
    QString FLastErrorText;
    QStringList FNotes;
};
