#pragma once

#include <QList>
#include <QString>

// Port number n is shown as "COMn".
//
// On Linux it is the device <port dir>/COMn when that entry exists (usually
// a link to /dev/serial/by-id/... or to a simulator's pseudo-terminal), else
// /dev/ttyUSB<n-1>. The port dir is $VZR40_PORT_DIR when set, else the
// folder "ports" beside the program.
//
// On Windows it is \\.\COMn.
QString PortDir();                       // Linux only
QString PortName(int Port);              // "COM3"
QString PortDevicePath(int Port);        // empty for a number outside 1..255

// What port n stands for on this machine.
struct TPortTarget {
    int Port = 0;
    // What is opened; empty for a number that names no port.
    QString Path;
    // Said beside "COMn": on Linux the device (the link's target), on
    // Windows the driver's name for it ("USB Serial Port (COM3)"), empty
    // when it has none.
    QString Device;
    bool Exists = false;
};

TPortTarget PortTarget(int Port);
// Ports 1 to Listed, then any present port above them, in order of number.
QList<TPortTarget> ListPorts(int Listed);
