#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QString>
#include <QStringList>

#include "protocol/net_address.h"
#include "workspace/device_link.h"

class TRS485CommThread;
class TNetPort;

// Where the link goes: COM<ComPort>, or the device server at Network when
// one is set.
struct TLinkPort {
    int ComPort = 1;
    std::optional<TNetAddress> Network;

    // "COM3" or "rfc2217://10.0.0.5:4001".
    QString Name() const;
    bool operator==(const TLinkPort &) const = default;
};

// A serial port of this machine as the port dialog lists it.
struct TPortEntry {
    int Port = 0;
    QString Name;     // "COM3"
    QString Path;     // what is opened; empty for a number that names no port
    QString Device;   // the device or the driver's name for it, or empty
    bool Exists = false;
};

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
    // "COM3" or the device server's address.
    QString PortName;
    bool NetworkPort = false;
    // To a device server and back, while it is known; -1 otherwise.
    int RoundTripMs = -1;

    bool operator==(const TLinkStatus &) const = default;
};

// What a newly found door station said of itself.
struct TDeviceIdentity {
    QString Model;
    bool ModelValid = false;
};

// The port Config.xml chose: the device server when it is chosen and its
// address reads as one, else COM<ComPort>. A malformed address is reported
// on standard error and the COM port used.
TLinkPort ConfiguredLinkPort(int ComPort, bool UseNetwork, const QString &Address);

// "rfc2217://Host:Port" or "socket://Host:Port" from a dialog's fields;
// false when they make no address.
bool MakeNetworkUrl(bool Rfc2217, const QString &Host, int Port, QString &Url);
// The fields of such an address; false when Url is none.
bool SplitNetworkUrl(const QString &Url, bool &Rfc2217, QString &Host, int &Port);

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

    // Starts the thread on the port unless it runs.
    void Start(const TLinkPort &Port, int Baud);
    void Start(int Port, int Baud) { Start(TLinkPort {Port, std::nullopt}, Baud); }
    // A running thread stops and starts on the port; a stopped one stays
    // stopped.
    void Restart(const TLinkPort &Port, int Baud);
    void Restart(int Port, int Baud) { Restart(TLinkPort {Port, std::nullopt}, Baud); }
    // Waits for the thread to end; it closes the port on its way out. A new
    // door station it reported and nobody took is forgotten.
    void Stop();

    bool Running() const { return FThread != nullptr; }
    // The COM port the thread runs on (0 while stopped).
    int Port() const;
    // Where the running thread's link goes.
    TLinkPort Address() const { return FAddress; }
    // The serial ports 1 to Listed, then any present port above them.
    static QList<TPortEntry> SerialPorts(int Listed);
    static TPortEntry SerialPort(int Port);
    TLinkStatus Status() const;
    // The communication log since it was last taken; the log is emptied.
    QStringList TakeLogLines();
    // The door station the running thread found last, once.
    std::optional<TDeviceIdentity> TakeNewDevice();

    TDeviceLink &Link() { return FLink; }

private:
    std::unique_ptr<TRS485CommThread> FThread;
    // The thread's port when it is a device server; owned by the thread.
    TNetPort *FNetPort = nullptr;
    TLinkPort FAddress;
    TCommThreadLink FLink;
    bool FWriteLog = true;
    TNewDeviceNotice FOnNewDevice;

    // Filled by the communication thread, taken on this one.
    std::mutex FNewDeviceLock;
    std::optional<TDeviceIdentity> FNewDevice;
};
