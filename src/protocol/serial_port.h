#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <QByteArray>
#include <QString>

// Why the port is not open.
enum class TPortError {
    None,
    NoSuchPort,
    Busy,
    PermissionDenied,
    SettingsRefused,
    Lost,           // hang-up or I/O error while open
    Other,
};

// The serial port to the RS-485 bus: raw 8N1 at FBaud, held exclusively.
// Only the communication thread calls it; Opened() and the last error may be
// read from any thread.
class TMy485Comm {
public:
    enum class TWaitResult { Input, Wake, TimeOut, Closed };

    TMy485Comm() = default;
    ~TMy485Comm();
    TMy485Comm(const TMy485Comm &) = delete;
    TMy485Comm &operator=(const TMy485Comm &) = delete;

    // False when already open (nothing changes) or when the port cannot be
    // opened and configured; LastError() then says why.
    bool Open();
    void Close();

    // A byte waits in the driver. Closes the port on a driver error.
    bool CharReady();
    // Bytes waiting in the driver; 0 when closed.
    int InCount();
    // One byte, waiting at most ReadCharWaitMs; 0 when closed or nothing came.
    std::uint8_t ReadChar();
    // Whatever is waiting, up to Max bytes, without blocking. A read of
    // nothing after the driver said readable means the line hung up.
    int ReadBytes(char *Buf, int Max);
    // Waits for input, or for WakeFd (when >= 0) to become readable.
    TWaitResult WaitInput(int TimeoutMs, int WakeFd = -1);
    // Writes all of aStr and waits until the driver has sent it (bounded by
    // its wire time). False when closed or when the write failed.
    bool PutString(const QByteArray &aStr);
    // Drops both queues.
    void Purge();

    std::uint8_t ComPort() const { return FComPort; }
    void SetComPort(std::uint8_t Value) { FComPort = Value; }
    std::uint32_t Baud() const { return FBaud; }
    void SetBaud(std::uint32_t Value) { FBaud = Value; }
    bool Opened() const { return FOpened.load(std::memory_order_acquire); }
    int Handle() const { return FCom; }

    TPortError LastError() const;
    // "COM3 (/dev/ttyUSB2): busy (held by another program)"; empty when open.
    QString LastErrorText() const;

    static constexpr int ReadCharWaitMs = 100;

private:
    void Fail(TPortError Error, const QString &Reason);
    void CloseLost(const QString &Reason);
    QString Describe() const;
    void WaitSent(int Bytes);

    int FCom = -1;
    std::atomic<bool> FOpened {false};
    std::uint8_t FComPort = 1;
    std::uint32_t FBaud = 9615;
    QString FPath;

    mutable std::mutex FErrorLock;
    TPortError FLastError = TPortError::None;
    QString FLastErrorText;
};
