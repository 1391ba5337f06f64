#pragma once

#include <QString>

// A device server on the network that carries the RS-485 line:
//   socket://HOST:PORT    raw TCP, the line's bytes and nothing else
//   rfc2217://HOST:PORT   Telnet with the COM-PORT option (RFC 2217)
// HOST is a name, an IPv4 address or an IPv6 address in brackets.
enum class TNetProtocol { Raw, Rfc2217 };

struct TNetAddress {
    TNetProtocol Protocol = TNetProtocol::Raw;
    QString Host;
    int Port = 0;

    // "rfc2217://10.0.0.5:4001"; IPv6 hosts in brackets.
    QString Url() const;
    bool operator==(const TNetAddress &) const = default;
};

// True when Text looks meant as a network address (has "://"), so that a
// front end can tell it from a COM port number.
bool LooksLikeUrl(const QString &Text);
// False with a reason that names what is wrong ("no port after the host").
bool ParseNetUrl(const QString &Text, TNetAddress &Out, QString *Problem = nullptr);
// The scheme of a protocol, "socket" or "rfc2217".
QString NetScheme(TNetProtocol Protocol);
