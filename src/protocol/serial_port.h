#pragma once

#include <atomic>
#include <cstdint>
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
    Other,
    // A device server on the network.
    NoSuchHost,
    Refused,
    NoAnswer,
};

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
    // Writes all of aStr and waits until it is on the line. False when
    // closed or when the write failed.
    virtual bool PutString(const QByteArray &aStr) = 0;

    virtual TPortError LastError() const = 0;
    // "COM3 (/dev/ttyUSB2): busy (held by another program)"; empty when open.
    virtual QString LastErrorText() const = 0;

    // How much later than on a serial port of this machine the answer to a
    // write of Bytes can come: the way to the bus and back, and the bytes'
    // time on a line that is far away. The door station's own waits are
    // counted from when a frame has left the far end, so the thread adds
    // this to them. 0 for a serial port, whose writes return once the
    // bytes are on the line.
    virtual std::uint32_t AnswerAllowanceMs(int Bytes) const
    {
        (void)Bytes;
        return 0;
    }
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
    // Waits until the driver has sent it, bounded by its wire time.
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
    QString Describe() const;
    void WaitSent(int Bytes);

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
