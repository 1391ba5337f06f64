/*
 * Formats a port number as its shown name: 3 becomes "COM3".
 */
#include "protocol/port_map.h"

QString PortName(int Port)
{
    return QStringLiteral("COM%1").arg(Port);
}
