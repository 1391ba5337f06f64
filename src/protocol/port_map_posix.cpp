/*
 * Maps a port number to a Linux device path: the COMn entry in the port folder if one is there,
 * else /dev/ttyUSB<n-1>. The port listing is built from both places.
 */
#include "protocol/port_map.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

#include "common/utility.h"

QString PortDir()
{
    const QString fromEnv = qEnvironmentVariable("VZR40_PORT_DIR");
    QString dir = fromEnv.isEmpty() ? AppPath() + QStringLiteral("ports") : fromEnv;
    // Trailing slashes are removed, but a lone "/" stays, so joining with "/COMn" gives a single
    // separator.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString PortDevicePath(int Port)
{
    // Only 1..255 name a port; any other number gives an empty path.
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

TPortTarget PortTarget(int Port)
{
    TPortTarget target;
    target.Port = Port;
    target.Path = PortDevicePath(Port);
    if (target.Path.isEmpty())
        return target;
    const QFileInfo info(target.Path);
    // For a link, its target is shown; otherwise the path itself is shown.
    target.Device = info.isSymLink() ? info.symLinkTarget() : target.Path;
    target.Exists = info.exists();
    return target;
}

QList<TPortTarget> ListPorts(int Listed)
{
    std::set<int> above;
    const QRegularExpression comName(QStringLiteral("^COM([0-9]{1,3})$"));
    for (const QString &name : QDir(PortDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = comName.match(name);
        if (m.hasMatch())
            above.insert(m.captured(1).toInt());
    }
    const QRegularExpression usbName(QStringLiteral("^ttyUSB([0-9]{1,3})$"));
    // ttyUSB<k> stands for port k + 1, so ttyUSB2 adds port 3.
    for (const QString &name : QDir(QStringLiteral("/dev")).entryList({QStringLiteral("ttyUSB*")}, QDir::System)) {
        const QRegularExpressionMatch m = usbName.match(name);
        if (m.hasMatch())
            above.insert(m.captured(1).toInt() + 1);
    }
    QList<TPortTarget> ports;
    for (int port = 1; port <= Listed; ++port)
        ports.append(PortTarget(port));
    for (int port : above) {
        // Ports up to Listed are already in the list, and no number above 255 maps to a path.
        if (port <= Listed || port > 255)
            continue;
        const TPortTarget target = PortTarget(port);
        // Ports above Listed appear only when their device exists, while every number up to Listed
        // is listed.
        if (target.Exists)
            ports.append(target);
    }
    return ports;
}
