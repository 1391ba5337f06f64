#pragma once

#include <QString>
#include <QStringList>

// The link as the main window's status bar shows it.
struct TLinkSnapshot {
    enum TPort { PortUnknown, PortOpen, PortClosed };
    enum TDevice { NoDevice, ValidDevice, OtherModel };

    TPort Port = PortUnknown;
    QString PortReason;   // why it is closed, or why an open one carries nothing
    TDevice Device = NoDevice;
    QString Model;

    bool operator==(const TLinkSnapshot &) const = default;
};

struct TLinkStatus;

// The port, the reason it is not open, and a device once its model is known.
TLinkSnapshot MakeLinkSnapshot(const TLinkStatus &Status);

// One line per change from Old to New: "port COM1 open",
// "port COM1 closed: /dev/ttyUSB0: no such port", "device linked: VZR40",
// "device of another model: KZ-7", "device lost".
QStringList LinkChangeLines(const QString &PortName, const TLinkSnapshot &Old, const TLinkSnapshot &New);
inline QStringList LinkChangeLines(int Port, const TLinkSnapshot &Old, const TLinkSnapshot &New)
{
    return LinkChangeLines(QStringLiteral("COM%1").arg(Port), Old, New);
}
