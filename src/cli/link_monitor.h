#pragma once

#include <QString>
#include <QStringList>

// The link as the main window's status bar shows it.
struct TLinkSnapshot {
    enum TPort { PortUnknown, PortOpen, PortClosed };
    enum TDevice { NoDevice, ValidDevice, OtherModel };

    TPort Port = PortUnknown;
    QString PortReason;   // why it is closed
    TDevice Device = NoDevice;
    QString Model;

    bool operator==(const TLinkSnapshot &) const = default;
};

class TRS485CommThread;

// Connected, the reason of the last failed open, and the valid-device rule:
// linked and the model's first five characters are "VZR40".
TLinkSnapshot TakeLinkSnapshot(const TRS485CommThread &Thread);
TLinkSnapshot MakeLinkSnapshot(bool Connected, const QString &PortErrorText, bool Linked, const QString &Model);

// One line per change from Old to New: "port COM1 open",
// "port COM1 closed: /dev/ttyUSB0: no such port", "device linked: VZR40",
// "device of another model: KZ-7", "device lost".
QStringList LinkChangeLines(int Port, const TLinkSnapshot &Old, const TLinkSnapshot &New);
