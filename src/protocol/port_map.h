#pragma once

#include <QString>

// Port number n ("COMn") to a device path: <port dir>/COMn when that entry
// exists (usually a link to /dev/serial/by-id/... or to a simulator's
// pseudo-terminal), else /dev/ttyUSB<n-1>. The port dir is $VZR40_PORT_DIR
// when set, else the folder "ports" beside the program.
QString PortDir();
QString PortName(int Port);              // "COM3"
QString PortDevicePath(int Port);        // empty for a number outside 1..255
