#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QString>
#include <QStringList>

#include "workspace/device_link.h"

class TRS485CommThread;

// The link as every front end shows it, read in one go.
struct TLinkStatus {
    bool PortOpen = false;
    // Why the port is not open ("COM3 (/dev/ttyUSB2): no such port"), or
    // why an open one carries nothing (the converter takes no data), and
    // what the user can do about it; empty while all is well or not tried.
    QString PortReason;
    QString PortAdvice;
    // A door station answers the polls.
    bool Linked = false;
    // The model it reported; empty until its reply is in.
    QString Model;
    // Linked, and the model is one this program configures.
    bool ModelValid = false;

    bool operator==(const TLinkStatus &) const = default;
};

// What a newly found door station said of itself.
struct TDeviceIdentity {
    QString Model;
    bool ModelValid = false;
};

// The status from the thread's readings; PortErrorText is the port's reason
// (empty for an open port that carries data).
TLinkStatus LinkStatusOf(bool PortOpen, const QString &PortErrorText, bool Linked, const QString &Model);

// The link to the door station for the window and for vzr40ctl: owns the
// communication thread, starts it, starts it again on another port, stops
// it. The device operations talk through Link(), which follows the thread.
// Everything here is called on one thread (the user-interface thread);
// only the new-device notice comes from the communication thread.
class TLinkSession {
public:
    // Called on the communication thread when a new door station was found;
    // the report waits in TakeNewDevice().
    using TNewDeviceNotice = std::function<void()>;

    TLinkSession();
    // Stops the thread.
    ~TLinkSession();
    TLinkSession(const TLinkSession &) = delete;
    TLinkSession &operator=(const TLinkSession &) = delete;

    // Before Start: whether the thread keeps the communication log (nobody
    // reads it in vzr40ctl), and who hears of a new door station.
    void SetWriteLog(bool On) { FWriteLog = On; }
    void SetOnNewDevice(TNewDeviceNotice Notice) { FOnNewDevice = std::move(Notice); }

    // Starts the thread on COM<Port> unless it runs.
    void Start(int Port, int Baud);
    // A running thread stops and starts on COM<Port>; a stopped one stays
    // stopped.
    void Restart(int Port, int Baud);
    // Waits for the thread to end; it closes the port on its way out. A new
    // door station it reported and nobody took is forgotten.
    void Stop();

    bool Running() const { return FThread != nullptr; }
    // The port the thread runs on (0 while stopped).
    int Port() const;
    TLinkStatus Status() const;
    // The communication log since it was last taken; the log is emptied.
    QStringList TakeLogLines();
    // The door station the running thread found last, once.
    std::optional<TDeviceIdentity> TakeNewDevice();

    TDeviceLink &Link() { return FLink; }

private:
    std::unique_ptr<TRS485CommThread> FThread;
    TCommThreadLink FLink;
    bool FWriteLog = true;
    TNewDeviceNotice FOnNewDevice;

    // Filled by the communication thread, taken on this one.
    std::mutex FNewDeviceLock;
    std::optional<TDeviceIdentity> FNewDevice;
};
