#include "cli/link_monitor.h"

#include <QRegularExpression>

#include "workspace/link_session.h"

namespace {

// "COM1 (/dev/ttyUSB0): no such port" -> "/dev/ttyUSB0: no such port"; the
// line already names the port.
QString ShortReason(const QString &Text)
{
    static const QRegularExpression form(QStringLiteral("^COM\\d+ \\((.*)\\): (.*)$"));
    const QRegularExpressionMatch m = form.match(Text);
    return m.hasMatch() ? m.captured(1) + QStringLiteral(": ") + m.captured(2) : Text;
}

} // namespace

TLinkSnapshot MakeLinkSnapshot(const TLinkStatus &Status)
{
    TLinkSnapshot s;
    if (Status.PortOpen)
        s.Port = TLinkSnapshot::PortOpen;
    else if (!Status.PortReason.isEmpty())
        s.Port = TLinkSnapshot::PortClosed;
    // An open port has one too when the converter takes no data.
    s.PortReason = ShortReason(Status.PortReason);
    // The model is known once the type reply is in; until then the device
    // does not count, as in the main window.
    if (Status.PortOpen && Status.Linked && !Status.Model.isEmpty()) {
        s.Device = Status.ModelValid ? TLinkSnapshot::ValidDevice : TLinkSnapshot::OtherModel;
        s.Model = Status.Model;
    }
    return s;
}

QStringList LinkChangeLines(const QString &PortName, const TLinkSnapshot &Old, const TLinkSnapshot &New)
{
    QStringList lines;
    const QString &name = PortName;
    if (New.Port != Old.Port || New.PortReason != Old.PortReason) {
        if (New.Port == TLinkSnapshot::PortOpen && !New.PortReason.isEmpty())
            lines << QStringLiteral("port %1 open: %2").arg(name, New.PortReason);
        else if (New.Port == TLinkSnapshot::PortOpen)
            lines << QStringLiteral("port %1 open").arg(name);
        else if (New.Port == TLinkSnapshot::PortClosed)
            lines << QStringLiteral("port %1 closed: %2").arg(name, New.PortReason);
    }
    if (New.Device != Old.Device || New.Model != Old.Model) {
        if (New.Device == TLinkSnapshot::ValidDevice)
            lines << QStringLiteral("device linked: %1").arg(New.Model);
        else if (New.Device == TLinkSnapshot::OtherModel)
            lines << QStringLiteral("device of another model: %1").arg(New.Model);
        else
            lines << QStringLiteral("device lost");
    }
    return lines;
}
