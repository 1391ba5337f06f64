#include "protocol/port_map.h"

#include <QFileInfo>

#include "common/utility.h"

QString PortDir()
{
    const QString fromEnv = qEnvironmentVariable("VZR40_PORT_DIR");
    QString dir = fromEnv.isEmpty() ? AppPath() + QStringLiteral("ports") : fromEnv;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString PortName(int Port)
{
    return QStringLiteral("COM%1").arg(Port);
}

QString PortDevicePath(int Port)
{
    if (Port < 1 || Port > 255)
        return QString();
    const QString link = PortDir() + QLatin1Char('/') + PortName(Port);
    // A dangling link still wins: its port is missing, and falling back to
    // /dev/ttyUSB<n-1> could open some other converter.
    const QFileInfo info(link);
    if (info.exists() || info.isSymLink())
        return link;
    return QStringLiteral("/dev/ttyUSB%1").arg(Port - 1);
}
