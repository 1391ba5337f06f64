#include "protocol/net_address.h"

namespace {

// Every error path reads "return Fail(...)": the reason is stored only when the caller passed
// Problem, and the result is always false.
bool Fail(QString *Problem, const QString &Why)
{
    if (Problem)
        *Problem = Why;
    return false;
}

// Letters, digits, dots and hyphens: what a host name or an IPv4 address
// holds. Anything else (a blank, a slash, a user@) is a typing slip.
bool PlainHost(const QString &Host)
{
    // Underscores pass as well as letters, digits, dots and hyphens.
    for (const QChar c : Host)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    return !Host.isEmpty();
}

} // namespace

QString NetScheme(TNetProtocol Protocol)
{
    // Any protocol other than Rfc2217 gives "socket".
    return Protocol == TNetProtocol::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("socket");
}

QString TNetAddress::Url() const
{
    const QString host = Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']') : Host;
    return QStringLiteral("%1://%2:%3").arg(NetScheme(Protocol), host).arg(Port);
}

bool LooksLikeUrl(const QString &Text)
{
    // A bare COM number such as "3" gives false; whether the text is well formed is left to
    // ParseNetUrl.
    return Text.contains(QLatin1String("://"));
}

bool ParseNetUrl(const QString &Text, TNetAddress &Out, QString *Problem)
{
    const QString text = Text.trimmed();
    const qsizetype sep = text.indexOf(QLatin1String("://"));
    if (sep < 0)
        return Fail(Problem, QStringLiteral("\"%1\" is not socket://HOST:PORT or rfc2217://HOST:PORT").arg(text));
    const QString scheme = text.left(sep).toLower();
    TNetAddress address;
    if (scheme == QLatin1String("socket") || scheme == QLatin1String("tcp"))
        address.Protocol = TNetProtocol::Raw;
    else if (scheme == QLatin1String("rfc2217") || scheme == QLatin1String("telnet"))
        address.Protocol = TNetProtocol::Rfc2217;
    else
        return Fail(Problem, QStringLiteral("unknown kind \"%1\": use socket:// or rfc2217://").arg(text.left(sep)));

    QString rest = text.mid(sep + 3);
    // pyserial's URLs may carry options after the port; none applies here.
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0)
        rest.truncate(q);
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);

    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return Fail(Problem, QStringLiteral("\"%1\": no \"]\" after the IPv6 address").arg(text));
        address.Host = rest.mid(1, close - 1);
        if (address.Host.isEmpty())
            return Fail(Problem, QStringLiteral("\"%1\" names no host").arg(text));
        // Only hex digits, colons and dots pass; anything else inside the brackets is refused.
        for (const QChar c : address.Host)
            if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                  || c == QLatin1Char(':') || c == QLatin1Char('.')))
                return Fail(Problem, QStringLiteral("\"%1\" is not an IPv6 address").arg(address.Host));
        const QString after = rest.mid(close + 1);
        if (!after.startsWith(QLatin1Char(':')))
            return Fail(Problem, QStringLiteral("\"%1\": no port after the host").arg(text));
        portText = after.mid(1);
    } else {
        // The last colon splits host from port, so an unbracketed IPv6 address leaves colons in
        // Host and PlainHost refuses it.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return Fail(Problem, QStringLiteral("\"%1\": no port after the host").arg(text));
        address.Host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (address.Host.isEmpty())
            return Fail(Problem, QStringLiteral("\"%1\" names no host").arg(text));
        if (!PlainHost(address.Host))
            return Fail(Problem, QStringLiteral("\"%1\" is not a host name").arg(address.Host));
    }
    bool ok = false;
    address.Port = portText.toInt(&ok, 10);
    // toInt fails on an empty port ("host:") and accepts a leading '+', so "+80" is refused
    // explicitly.
    if (!ok || address.Port < 1 || address.Port > 65535 || portText.startsWith(QLatin1Char('+')))
        return Fail(Problem, QStringLiteral("\"%1\": the port must be 1 to 65535, not \"%2\"").arg(text, portText));
    Out = address;
    return true;
}
