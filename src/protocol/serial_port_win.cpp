#include "protocol/serial_port.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <windows.h>

#include "common/win_error.h"
#include "protocol/port_map.h"
#include "protocol/wake_event.h"

// One read is kept pending on the port whenever it is open, so that a byte,
// a pulled converter or the wake event each end a wait at once: the read's
// event and the wake event are waited on together. The read returns as soon
// as the bytes stop coming (the time-outs set below), into FReadBuf; ReadBytes
// hands out what it holds.
struct TMy485Comm::TPlatform {
    OVERLAPPED ReadOv {};
    OVERLAPPED WriteOv {};
    bool ReadPending = false;
    char ReadBuf[4096] {};
    DWORD ReadGot = 0;   // bytes of ReadBuf not yet handed out
    DWORD ReadPos = 0;
    // Held while the port is open; see Open().
    HANDLE PortMutex = nullptr;

    TPlatform()
    {
        ReadOv.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WriteOv.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~TPlatform()
    {
        if (ReadOv.hEvent)
            ::CloseHandle(ReadOv.hEvent);
        if (WriteOv.hEvent)
            ::CloseHandle(WriteOv.hEvent);
    }
    DWORD Buffered() const { return ReadGot - ReadPos; }
};

namespace {

HANDLE H(std::intptr_t Value)
{
    return reinterpret_cast<HANDLE>(Value);
}

QString LostReason(DWORD Code)
{
    return QStringLiteral("the port was lost (%1)").arg(WindowsErrorText(Code));
}

} // namespace

TMy485Comm::TMy485Comm()
    : FPlatform(std::make_unique<TPlatform>())
{
}

TMy485Comm::~TMy485Comm()
{
    Close();
}

QString TMy485Comm::Describe() const
{
    return PortName(FComPort);
}

bool TMy485Comm::Open()
{
    if (FCom != -1)
        return false;

    FPath = PortDevicePath(FComPort);
    if (FPath.isEmpty()) {
        Fail(TPortError::NoSuchPort, QStringLiteral("no such port"));
        return false;
    }
    if (!FPlatform->ReadOv.hEvent || !FPlatform->WriteOv.hEvent) {
        Fail(TPortError::Other, WindowsErrorText(ERROR_NOT_ENOUGH_MEMORY));
        return false;
    }

    // Two copies of this program also keep out each other by a named
    // mutex: Wine lets a second process open a COM port that the first
    // holds unshared.
    TPlatform &p = *FPlatform;
    p.PortMutex = ::CreateMutexW(nullptr, FALSE,
                                 reinterpret_cast<const wchar_t *>(QStringLiteral("vzr40-config-COM%1").arg(FComPort).utf16()));
    if (p.PortMutex) {
        const DWORD got = ::WaitForSingleObject(p.PortMutex, 0);
        if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
            ::CloseHandle(p.PortMutex);
            p.PortMutex = nullptr;
            Fail(TPortError::Busy, QStringLiteral("busy (held by another program)"));
            return false;
        }
    }
    const auto unlock = [&p] {
        if (p.PortMutex) {
            ::ReleaseMutex(p.PortMutex);
            ::CloseHandle(p.PortMutex);
            p.PortMutex = nullptr;
        }
    };

    // Not shared: a second program, or a second copy of this one, is told
    // the port is busy.
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t *>(FPath.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        unlock();
        switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_UNIT:
        case ERROR_DEV_NOT_EXIST:
            Fail(TPortError::NoSuchPort, QStringLiteral("no such port"));
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            Fail(TPortError::Busy, QStringLiteral("busy (held by another program)"));
            break;
        default:
            Fail(TPortError::Other, WindowsErrorText(err));
            break;
        }
        return false;
    }

    const auto refuse = [&](TPortError Error, const QString &Reason) {
        ::CloseHandle(h);
        unlock();
        Fail(Error, Reason);
        return false;
    };

    // A device that is no serial port (NUL, a printer) has no serial
    // properties.
    COMMPROP props {};
    if (!::GetCommProperties(h, &props))
        return refuse(TPortError::Other, QStringLiteral("not a serial port"));
    ::SetupComm(h, 4096, 4096);

    // The settings found are only a start, for the fields set below cover
    // all that matters. A driver may fail to tell a speed it cannot name:
    // Wine cannot read a pseudo-terminal that a Linux program left at 9615
    // baud. The lines then start as Windows opens a port, DTR and RTS on.
    DCB dcb {};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h, &dcb)) {
        dcb = DCB {};
        dcb.DCBlength = sizeof dcb;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        // SetCommState refuses equal XON and XOFF characters, used or not.
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
    }

    // Raw binary 8N1. Software flow control, dropped NUL bytes and error
    // replacement would eat or change bytes of the frames; the modem lines
    // stay as the driver has them (some converters draw power from them).
    dcb.BaudRate = FBaud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fErrorChar = FALSE;
    // Only the driver's answer counts: a driver that reads back another
    // speed (Wine's pseudo-terminals say 38400 for any unusual one) still
    // took it.
    if (!::SetCommState(h, &dcb))
        return refuse(TPortError::SettingsRefused, QStringLiteral("the port refused %1 baud 8N1").arg(FBaud));

    // A read waits for its first byte without end (the wait that gives up
    // is ours, as is the bound on a write) and returns once the line is
    // quiet for two milliseconds, about two bytes' time. Wine does not know
    // the "return as soon as anything is there" setting of MAXDWORD
    // intervals; this one means the same on both.
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = 2;
    if (!::SetCommTimeouts(h, &timeouts))
        return refuse(TPortError::Other, QStringLiteral("not a serial port"));

    ::PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    DWORD errors = 0;
    ::ClearCommError(h, &errors, nullptr);

    FCom = reinterpret_cast<std::intptr_t>(h);
    p.ReadPending = false;
    p.ReadGot = p.ReadPos = 0;
    MarkOpened();
    return true;
}

void TMy485Comm::Close()
{
    if (FCom == -1)
        return;
    FOpened.store(false, std::memory_order_release);
    TPlatform &p = *FPlatform;
    if (p.ReadPending) {
        // The buffer and the OVERLAPPED must outlive the read.
        ::CancelIoEx(H(FCom), &p.ReadOv);
        DWORD got = 0;
        ::GetOverlappedResult(H(FCom), &p.ReadOv, &got, TRUE);
        p.ReadPending = false;
    }
    ::CloseHandle(H(FCom));
    FCom = -1;
    p.ReadGot = p.ReadPos = 0;
    if (p.PortMutex) {
        ::ReleaseMutex(p.PortMutex);
        ::CloseHandle(p.PortMutex);
        p.PortMutex = nullptr;
    }
}

static_assert(sizeof(std::intptr_t) == sizeof(HANDLE));

int TMy485Comm::InCount()
{
    if (FCom == -1)
        return 0;
    TPlatform &p = *FPlatform;
    // A read that completed hands its bytes over first.
    if (p.ReadPending && ::WaitForSingleObject(p.ReadOv.hEvent, 0) == WAIT_OBJECT_0) {
        if (WaitInput(0) == TWaitResult::Closed)
            return 0;
    }
    DWORD errors = 0;
    COMSTAT status {};
    if (!::ClearCommError(H(FCom), &errors, &status)) {
        CloseLost(LostReason(::GetLastError()));
        return 0;
    }
    if (errors & CE_IOE) {
        CloseLost(QStringLiteral("the port was lost (device I/O error)"));
        return 0;
    }
    return int(std::min<DWORD>(p.Buffered() + status.cbInQue, DWORD(INT_MAX)));
}

TMy485Comm::TWaitResult TMy485Comm::WaitInput(int TimeoutMs, TWakeEvent *Wake)
{
    if (FCom == -1)
        return TWaitResult::Closed;
    TPlatform &p = *FPlatform;
    if (p.Buffered() > 0)
        return TWaitResult::Input;
    // A read that ends with nothing is simply started again; the loop ends
    // by input, wake, our time-out or a loss.
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        const ULONGLONG spent = ::GetTickCount64() - start;
        const DWORD wait = spent >= ULONGLONG(std::max(TimeoutMs, 0)) ? 0 : DWORD(TimeoutMs - int(spent));
        if (!p.ReadPending) {
            p.ReadGot = p.ReadPos = 0;
            ::ResetEvent(p.ReadOv.hEvent);
            DWORD got = 0;
            if (::ReadFile(H(FCom), p.ReadBuf, sizeof p.ReadBuf, &got, &p.ReadOv)) {
                // Done at once; the event is set as well, nothing is pending.
                if (got > 0) {
                    p.ReadGot = got;
                    return TWaitResult::Input;
                }
            } else {
                const DWORD err = ::GetLastError();
                if (err != ERROR_IO_PENDING) {
                    CloseLost(LostReason(err));
                    return TWaitResult::Closed;
                }
                p.ReadPending = true;
            }
        }
        if (p.ReadPending) {
            HANDLE events[2] = {p.ReadOv.hEvent, Wake ? reinterpret_cast<HANDLE>(Wake->Native()) : nullptr};
            const DWORD count = Wake ? 2 : 1;
            const DWORD r = ::WaitForMultipleObjects(count, events, FALSE, wait);
            if (r == WAIT_TIMEOUT)
                return TWaitResult::TimeOut;
            if (r == WAIT_OBJECT_0 + 1)
                return TWaitResult::Wake;
            if (r != WAIT_OBJECT_0) {
                CloseLost(LostReason(::GetLastError()));
                return TWaitResult::Closed;
            }
            DWORD got = 0;
            const BOOL ok = ::GetOverlappedResult(H(FCom), &p.ReadOv, &got, FALSE);
            p.ReadPending = false;
            if (!ok) {
                // A pulled converter ends the read with ERROR_ACCESS_DENIED,
                // ERROR_OPERATION_ABORTED, ERROR_BAD_COMMAND or another
                // failure: the port is gone.
                CloseLost(LostReason(::GetLastError()));
                return TWaitResult::Closed;
            }
            if (got > 0) {
                p.ReadGot = got;
                p.ReadPos = 0;
                return TWaitResult::Input;
            }
        }
        // Nothing came within the read's time-out, or the driver answered at
        // once with nothing: only our own time-out ends the wait.
        if (wait == 0)
            return TWaitResult::TimeOut;
    }
}

int TMy485Comm::ReadBytes(char *Buf, int Max)
{
    if (FCom == -1 || Max <= 0)
        return 0;
    TPlatform &p = *FPlatform;
    if (p.Buffered() == 0 && (!p.ReadPending || WaitInput(0) != TWaitResult::Input))
        return 0;
    const DWORD n = std::min<DWORD>(p.Buffered(), DWORD(Max));
    std::memcpy(Buf, p.ReadBuf + p.ReadPos, n);
    p.ReadPos += n;
    return int(n);
}

bool TMy485Comm::PutString(const QByteArray &aStr)
{
    if (FCom == -1)
        return false;
    if (aStr.isEmpty())
        return true;
    TPlatform &p = *FPlatform;
    ::ResetEvent(p.WriteOv.hEvent);
    DWORD written = 0;
    if (!::WriteFile(H(FCom), aStr.constData(), DWORD(aStr.size()), &written, &p.WriteOv)) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_IO_PENDING) {
            CloseLost(LostReason(err));
            return false;
        }
        // A write that is not on its way after its wire time and a second
        // more is given up: a stuck converter must not hold the thread.
        const DWORD limit = DWORD(FBaud ? std::uint64_t(aStr.size()) * 10 * 1000 / FBaud : 0) + 1000;
        if (::WaitForSingleObject(p.WriteOv.hEvent, limit) != WAIT_OBJECT_0) {
            ::CancelIoEx(H(FCom), &p.WriteOv);
            ::GetOverlappedResult(H(FCom), &p.WriteOv, &written, TRUE);
            return false;
        }
        if (!::GetOverlappedResult(H(FCom), &p.WriteOv, &written, FALSE)) {
            CloseLost(LostReason(::GetLastError()));
            return false;
        }
    }
    if (written < DWORD(aStr.size()))
        return false;
    WaitSent(int(aStr.size()));
    return true;
}

// The write completes once the driver has taken the bytes; those still in
// its output queue go at line speed. The answer times of the door station
// run from the end of what it receives, so wait for them, bounded by their
// wire time.
void TMy485Comm::WaitSent(int Bytes)
{
    if (FCom == -1 || Bytes <= 0 || FBaud == 0)
        return;
    DWORD errors = 0;
    COMSTAT status {};
    if (!::ClearCommError(H(FCom), &errors, &status) || status.cbOutQue == 0)
        return;
    const DWORD wireMs = DWORD(std::uint64_t(std::min<DWORD>(status.cbOutQue, DWORD(Bytes))) * 10 * 1000 / FBaud) + 1;
    ::Sleep(wireMs);
}

void TMy485Comm::Purge()
{
    if (FCom == -1)
        return;
    // The pending read stays; what it and the driver hold is dropped.
    TPlatform &p = *FPlatform;
    if (p.ReadPending && ::WaitForSingleObject(p.ReadOv.hEvent, 0) == WAIT_OBJECT_0 && WaitInput(0) == TWaitResult::Closed)
        return;
    ::PurgeComm(H(FCom), PURGE_RXCLEAR | PURGE_TXCLEAR);
    p.ReadPos = p.ReadGot;
}
