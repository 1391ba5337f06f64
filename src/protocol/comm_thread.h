#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "protocol/serial_port.h"

class TBaseDeviceCmd;
class TWakeEvent;
class TDeviceCmd_37_R;
class TDeviceCmd_91_R;

enum TRunningState { tsDataTrans, tsSpyMainBus };
enum TWantDataReturnType { wdrNone, wdrCommand, wdrDevType };
enum TCommandChaceState { ccsNone, ccsPlaced, ccsSending, ccsReturn, ccsTimeOut };

// The one command slot, guarded by the slot lock.
struct TCommandCache {
    QByteArray CommandStr;
    int CommandTimeout = 0;
    TCommandChaceState CacheState = ccsNone;
    QByteArray ResultStr;
    int TryCount = 0;
    bool WantReturn = false;
    std::uint32_t SendTick = 0;
    std::uint32_t PlaceTick = 0;
    // Tags each placed command, so that the outcome of a wait for an older
    // command (one its caller gave up on) never completes a newer one.
    std::uint64_t Seq = 0;
};

struct TCmdExecuteResult {
    std::unique_ptr<TBaseDeviceCmd> ReturnCmd;
    bool ExecuteSucc = false;
    bool ExecuteTimeOut = false;
    QByteArray ErrorStr;
};

// The log keeps at most this many of its newest lines.
constexpr int MaxLogLines = 100000;

// The background thread that owns the serial port: keeps it open, polls the
// bus for the door station, asks a new one for its model, sends the command
// placed in the slot, acknowledges and hands back replies, queues trace
// records while tracing.
class TRS485CommThread {
public:
    // Called on the communication thread with the model reply of a newly
    // found door station; the receiver owns it.
    using TNewDeviceHandler = std::function<void(std::unique_ptr<TDeviceCmd_37_R>)>;

    // Created suspended: set ComPort, Baud and the handler, then Start().
    // Without a port of its own it uses the termios port.
    explicit TRS485CommThread(std::unique_ptr<TSerialPort> Port = nullptr);
    // Asks the loop to end, waits for it, then frees the port.
    ~TRS485CommThread();
    TRS485CommThread(const TRS485CommThread &) = delete;
    TRS485CommThread &operator=(const TRS485CommThread &) = delete;

    void Start();
    // The current pass completes, then the port is closed.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    void WaitFor();

    void SetOnNewDevice(TNewDeviceHandler Handler) { FOnNewDevice = std::move(Handler); }

    // Called on the waiting thread while ExecuteCommand waits for the
    // outcome: a window repaints and runs its timers in it.
    using TWaitPump = std::function<void()>;
    // How often the pump runs while a command waits.
    static constexpr int WaitPumpMs = 10;

    // Places the packed Cmd in the slot and blocks until this thread reports
    // the outcome, or CommandTimeout + 2000 ms after placing. A command
    // placed while the port is closed, or when the port is lost, fails at
    // once: no reply can come. With a pump, the wait is cut into slices of
    // at most WaitPumpMs and the pump runs between them, the slot unlocked;
    // the outcome is taken as soon as it is reported, either way.
    void ExecuteCommand(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result, const TWaitPump &WhileWaiting = {});
    // All log lines in order; the log is emptied.
    QStringList TakeLogLines();
    // All queued trace records in order; the queue is emptied.
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords();
    void ClearTraceRecords();

    int ComPort() const { return FComPort; }
    void SetComPort(int Value);
    int Baud() const { return FBaud; }
    void SetBaud(int Value);
    bool IsRunning() const { return FIsRunning.load(); }
    TRunningState RunningState() const { return FRunningState.load(); }
    void SetRunningState(TRunningState Value) { FRunningState.store(Value); }
    bool Connected() const { return FPort->Opened(); }
    bool DeviceLinked() const { return FDeviceLinked.load(); }
    QString DeviceType() const;
    bool WriteLog() const { return FWriteLog.load(); }
    void SetWriteLog(bool Value) { FWriteLog.store(Value); }
    bool Tracing() const { return FTracing.load(); }
    void SetTracing(bool Value) { FTracing.store(Value); }
    bool DetectDev() const { return FDetectDev.load(); }
    void SetDetectDev(bool Value) { FDetectDev.store(Value); }

    // Why the port is not open ("COM3 (/dev/ttyUSB2): no such port").
    TPortError PortError() const { return FPort->LastError(); }
    QString PortErrorText() const { return FPort->LastErrorText(); }

private:
    void Execute();
    void ServiceLink();
    void ReceiveFrame(std::uint32_t FirstWait, std::uint32_t Total, QByteArray &Frame,
                      QByteArray &Raw, bool Wakeable = false);
    void HandleIncoming();
    bool PollDevice();
    void CheckLink();
    void QueryDeviceType();
    bool WaitForAck(std::uint32_t FirstWait);
    bool CanSendCommand();
    void SendPendingCommand();
    void CheckTimeouts();
    // The port is closed: the command in the slot can get no reply.
    void FailPlacedCommand();
    void SignalWake();
    void DrainWake();
    // Writes and logs Bytes, and notes when they will have left the line.
    void Send(const QByteArray &Bytes);
    // What the door station's answer times do not count: the time until
    // the bytes written last have left the line (a converter takes them
    // at once), and the port's way there and back.
    std::uint32_t AnswerDelay() const;
    void LogBytes(const QByteArray &Bytes, std::uint32_t Tick = 0);
    void SetDeviceType(const QString &Value);

    // Received bytes not yet taken, read from the port in blocks; framing
    // still takes them one at a time.
    bool WaitByte(std::uint32_t TimeoutMs, bool Wakeable = false);
    std::uint8_t TakeByte();
    void Pause(int Ms);

    int FBaud = 9615;
    int FComPort = 1;
    std::atomic<bool> FIsRunning {false};
    std::unique_ptr<TSerialPort> FPort;
    std::atomic<TRunningState> FRunningState {tsDataTrans};
    std::atomic<bool> FDeviceLinked {false};
    std::uint32_t FLastLinkCheckTick = 0;
    bool FIsNewDeviceLink = false;
    TWantDataReturnType FWantDataReturnType = wdrNone;
    std::uint8_t FWantDataReturnCode = 0;
    std::uint32_t FReadReturnCmdStartTime = 0;
    std::uint32_t FCmdExecuteTimeOut = 0;
    std::atomic<bool> FWriteLog {true};
    std::atomic<bool> FTracing {false};
    std::atomic<bool> FDetectDev {true};

    // The slot, the log, the trace queue and the model each have their own
    // lock; no code holds two of them.
    struct TSlot {
        std::mutex Lock;
        std::condition_variable Done;
        TCommandCache Cache;
        std::uint64_t LastSeq = 0;
    } FSlot;
    struct TCommLog {
        std::mutex Lock;
        std::deque<QString> Lines;
    } FLog;
    struct TTraceQueue {
        std::mutex Lock;
        std::vector<std::unique_ptr<TDeviceCmd_91_R>> Records;
    } FTrace;
    mutable std::mutex FTypeLock;
    QString FDeviceType;

    // Lets a placed command or a termination request cut short the wait for
    // incoming bytes.
    std::unique_ptr<TWakeEvent> FWake;

    std::uint64_t FSendingSeq = 0;
    TNewDeviceHandler FOnNewDevice;
    std::atomic<bool> FTerminated {false};
    std::thread FThread;

    QByteArray FInBuf;
    qsizetype FInPos = 0;
    // When the bytes written last will have passed the line.
    std::uint32_t FLineFreeTick = 0;
};
