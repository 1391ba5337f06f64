#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QString>

class TWakeEvent;

// Why the port is not open.
enum class TPortError {
    None,
    NoSuchPort,
    Busy,
    PermissionDenied,
    SettingsRefused,
    Lost,           // hang-up or I/O error while open
    // Open, but a write did not leave within its wire time and a margin:
    // the converter holds the data (flow control, or a hung converter).
    // The port stays open; the reason goes once a write gets through.
    Stalled,
    Other,
    // A device server on the network.
    NoSuchHost,
    Refused,
    NoAnswer,
};

// Milliseconds Bytes take on the line at Baud, 10 bits a byte, rounded up.
inline int WireTimeMs(qsizetype Bytes, std::uint32_t Baud)
{
    if (Bytes <= 0 || Baud == 0)
        return 0;
    return int((std::uint64_t(Bytes) * 10 * 1000 + Baud - 1) / Baud);
}

// How long beyond its wire time a write may take before the port counts as
// stalled.
constexpr int StallMarginMs = 250;
// How long a close may take before the handle is left to the system.
constexpr int CloseLimitMs = 1000;

// Runs Close on a thread of its own and waits at most LimitMs for it. A
// close that takes longer (a driver that never finishes a cancelled read,
// a tty draining to a converter that takes nothing) is left running,
// detached; false then.
bool CloseWithin(std::function<void()> Close, int LimitMs = CloseLimitMs);

// What the communication thread needs of its port. TMy485Comm below is the
// real one; a test may hand the thread any other.
// Only the communication thread calls it; Opened() and the last error may be
// read from any thread.
class TSerialPort {
public:
    enum class TWaitResult { Input, Wake, TimeOut, Closed };

    virtual ~TSerialPort() = default;

    // Port number n ("COMn") and line speed, taken at the next Open().
    virtual void SetComPort(std::uint8_t Value) = 0;
    virtual void SetBaud(std::uint32_t Value) = 0;
    // False when already open (nothing changes) or when the port cannot be
    // opened and configured; LastError() then says why.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool Opened() const = 0;
    // Waits for input, or for Wake (when given) to be signalled.
    virtual TWaitResult WaitInput(int TimeoutMs, TWakeEvent *Wake = nullptr) = 0;
    // Whatever is waiting, up to Max bytes, without blocking. A read of
    // nothing after the port said readable means the line hung up.
    virtual int ReadBytes(char *Buf, int Max) = 0;
    // Hands all of aStr to the driver and returns without waiting for it to
    // leave the line: a USB converter takes a whole frame into its buffer at
    // once. False when closed, when the write failed, or when the converter
    // stalled it (LastError() is then Stalled and the port stays open).
    virtual bool PutString(const QByteArray &aStr) = 0;
    // Milliseconds between a write handing its bytes over and the first of
    // them reaching the line, and likewise for the line's bytes on their way
    // back; 0 for a port on this computer. A device server on the network
    // gives half its round trip. The waits for the door station's answer
    // start once a frame has left the line and include the way back, so the
    // communication thread adds this twice.
    virtual int LineDelayMs() const { return 0; }

    virtual TPortError LastError() const = 0;
    // "COM3 (/dev/ttyUSB2): busy (held by another program)"; empty when open.
    virtual QString LastErrorText() const = 0;
};

// The serial port to the RS-485 bus: raw 8N1 at FBaud, held exclusively.
// termios on Linux (serial_port_posix.cpp), overlapped Win32 I/O on Windows
// (serial_port_win.cpp).
class TMy485Comm : public TSerialPort {
public:
    TMy485Comm();
    ~TMy485Comm() override;
    TMy485Comm(const TMy485Comm &) = delete;
    TMy485Comm &operator=(const TMy485Comm &) = delete;

    bool Open() override;
    void Close() override;

    // A byte waits in the driver. Closes the port on a driver error.
    bool CharReady();
    // Bytes waiting in the driver; 0 when closed.
    int InCount();
    // One byte, waiting at most ReadCharWaitMs; 0 when closed or nothing came.
    std::uint8_t ReadChar();
    int ReadBytes(char *Buf, int Max) override;
    TWaitResult WaitInput(int TimeoutMs, TWakeEvent *Wake = nullptr) override;
    // Stalled when the bytes, or those of the write before, are not on
    // their way within their wire time and StallMarginMs.
    bool PutString(const QByteArray &aStr) override;
    // Drops both queues.
    void Purge();

    std::uint8_t ComPort() const { return FComPort; }
    void SetComPort(std::uint8_t Value) override { FComPort = Value; }
    std::uint32_t Baud() const { return FBaud; }
    void SetBaud(std::uint32_t Value) override { FBaud = Value; }
    bool Opened() const override { return FOpened.load(std::memory_order_acquire); }
    // The descriptor or HANDLE; -1 (INVALID_HANDLE_VALUE) when closed.
    std::intptr_t Handle() const { return FCom; }

    TPortError LastError() const override;
    QString LastErrorText() const override;

    static constexpr int ReadCharWaitMs = 100;

private:
    void Fail(TPortError Error, const QString &Reason);
    // The port is configured: the last reason goes and Opened() turns true.
    void MarkOpened();
    void CloseLost(const QString &Reason);
    // The converter did not take the bytes; the port stays open.
    void MarkStalled();
    // A write got through: a stall is over.
    void ClearStalled();
    QString Describe() const;

    // What the platform's port keeps beside its handle.
    struct TPlatform;
    std::unique_ptr<TPlatform> FPlatform;

    std::intptr_t FCom = -1;
    std::atomic<bool> FOpened {false};
    std::uint8_t FComPort = 1;
    std::uint32_t FBaud = 9615;
    QString FPath;

    mutable std::mutex FErrorLock;
    TPortError FLastError = TPortError::None;
    QString FLastErrorText;
};
