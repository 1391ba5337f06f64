/*
 * Maps a port number to a Windows device path and says whether the port exists, asking two
 * sources. SetupAPI's present ports also give a friendly name, and the DOS device names include
 * ports SetupAPI does not know. PortTarget queries both for one port. ListPorts queries once,
 * lists 1 to Listed and then every known port above that.
 */
#include "protocol/port_map.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <vector>

#include <windows.h>
#include <setupapi.h>

namespace {

// The class of serial and parallel ports (devguid.h's GUID_DEVCLASS_PORTS).
const GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// "COM12" to 12; 0 for anything else.
int ComNumber(const QString &Name)
{
    // Case-insensitive, so "com3" also gives 3; "COM0", "COM256" and "COMX" give 0.
    if (!Name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = Name.mid(3).toInt(&ok, 10);
    return ok && n >= 1 && n <= 255 ? n : 0;
}

// Port number to the name Windows gives its device, for every port that the
// device manager knows and that is plugged in.
std::map<int, QString> FriendlyNames()
{
    std::map<int, QString> names;
    const HDEVINFO set = ::SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA device {};
    device.cbSize = sizeof device;
    // SetupDiEnumDeviceInfo fails past the last device, which ends the loop.
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t portName[64] = {};
        // One wchar_t short of the buffer, so the value keeps a terminating null even when the
        // registry stores none.
        DWORD size = sizeof portName - sizeof(wchar_t);
        DWORD type = 0;
        const LONG r = ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(portName), &size);
        ::RegCloseKey(key);
        // A missing or non-string PortName skips the device.
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const int port = ComNumber(QString::fromWCharArray(portName));
        if (port == 0)
            continue;
        wchar_t friendly[256] = {};
        // A port without a friendly name is still recorded, with an empty name, so it still counts
        // as present.
        if (::SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                reinterpret_cast<BYTE *>(friendly), sizeof friendly - sizeof(wchar_t),
                                                nullptr))
            names[port] = QString::fromWCharArray(friendly);
        else
            names[port] = QString();
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return names;
}

// Every COMn the system has a device name for, SetupAPI's or not (Wine
// makes its COM ports from links in dosdevices).
std::vector<int> DosPorts()
{
    std::vector<int> ports;
    // Grows fourfold on ERROR_INSUFFICIENT_BUFFER: 16384, 65536, 262144, 1048576, then 4194304
    // characters, at which size a further shortage gives an empty list.
    std::vector<wchar_t> buffer(16384);
    for (;;) {
        const DWORD n = ::QueryDosDeviceW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n > 0) {
            buffer.resize(n);
            break;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= (1u << 22))
            return ports;
        buffer.resize(buffer.size() * 4);
    }
    // The result is a run of null-terminated names ending in an empty one; only names ComNumber
    // accepts are kept.
    for (const wchar_t *p = buffer.data(); p < buffer.data() + buffer.size() && *p; p += wcslen(p) + 1) {
        if (const int port = ComNumber(QString::fromWCharArray(p)))
            ports.push_back(port);
    }
    return ports;
}

TPortTarget Target(int Port, const std::map<int, QString> &Names, const std::vector<int> &Dos)
{
    TPortTarget target;
    target.Port = Port;
    target.Path = PortDevicePath(Port);
    if (target.Path.isEmpty())
        return target;
    const auto named = Names.find(Port);
    // A SetupAPI entry counts as present; otherwise the port exists only if a DOS name has it.
    if (named != Names.end()) {
        target.Device = named->second;
        target.Exists = true;
    } else {
        target.Exists = std::find(Dos.begin(), Dos.end(), Port) != Dos.end();
    }
    return target;
}

} // namespace

QString PortDevicePath(int Port)
{
    if (Port < 1 || Port > 255)
        return QString();
    return QStringLiteral("\\\\.\\COM%1").arg(Port);
}

TPortTarget PortTarget(int Port)
{
    return Target(Port, FriendlyNames(), DosPorts());
}

QList<TPortTarget> ListPorts(int Listed)
{
    const std::map<int, QString> names = FriendlyNames();
    const std::vector<int> dos = DosPorts();
    QList<TPortTarget> ports;
    for (int port = 1; port <= Listed; ++port)
        ports.append(Target(port, names, dos));
    // Every port either source knows, sorted and without duplicates, so ports above Listed come
    // once each and in order.
    std::vector<int> above = dos;
    for (const auto &entry : names)
        above.push_back(entry.first);
    std::sort(above.begin(), above.end());
    above.erase(std::unique(above.begin(), above.end()), above.end());
    for (int port : above)
        if (port > Listed)
            ports.append(Target(port, names, dos));
    return ports;
}
