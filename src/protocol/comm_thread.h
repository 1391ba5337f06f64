#pragma once

#include <atomic>
#include <cstdint>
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

// Places the packed Cmd in the slot and blocks until the communication
// thread reports the outcome, or CommandTimeout + 2000 ms after placing.
void ExecuteCommand(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result);
// All log lines in order; the log is emptied.
QStringList TakeLogLines();
// All queued trace records in order; the queue is emptied.
std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords();
void ClearTraceRecords();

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
    TRS485CommThread();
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

    int ComPort() const { return FComPort; }
    void SetComPort(int Value);
    int Baud() const { return FBaud; }
    void SetBaud(int Value);
    bool IsRunning() const { return FIsRunning.load(); }
    TRunningState RunningState() const { return FRunningState.load(); }
    void SetRunningState(TRunningState Value) { FRunningState.store(Value); }
    bool Connected() const { return FRS485Comm->Opened(); }
    bool DeviceLinked() const { return FDeviceLinked.load(); }
    QString DeviceType() const;
    bool WriteLog() const { return FWriteLog.load(); }
    void SetWriteLog(bool Value) { FWriteLog.store(Value); }
    bool Tracing() const { return FTracing.load(); }
    void SetTracing(bool Value) { FTracing.store(Value); }
    bool DetectDev() const { return FDetectDev.load(); }
    void SetDetectDev(bool Value) { FDetectDev.store(Value); }

    // Why the port is not open ("COM3 (/dev/ttyUSB2): no such port").
    TPortError PortError() const { return FRS485Comm->LastError(); }
    QString PortErrorText() const { return FRS485Comm->LastErrorText(); }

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
    std::unique_ptr<TMy485Comm> FRS485Comm;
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

    // Never held together with the slot, log or trace lock.
    mutable std::mutex FTypeLock;
    QString FDeviceType;

    std::uint64_t FSendingSeq = 0;
    TNewDeviceHandler FOnNewDevice;
    std::atomic<bool> FTerminated {false};
    std::thread FThread;

    QByteArray FInBuf;
    qsizetype FInPos = 0;
};
