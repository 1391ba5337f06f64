#include "protocol/serial_port.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include <windows.h>

#include "common/win_error.h"
#include "protocol/port_map.h"
#include "protocol/wake_event.h"

// One read is kept pending on the port whenever it is open, so that a byte,
// a pulled converter or the wake event each end a wait at once: the read's
// event and the wake event are waited on together. The read returns as soon
// as the bytes stop coming (the time-outs set below), into ReadBuf; ReadBytes
// hands out what it holds.
//
// A pending read or write owns its OVERLAPPED and buffer until the driver
// finishes it. A close that gives up on a driver hands them to the thread
// left closing the handle; the next Open() starts with new ones.
struct TPortIo {
    OVERLAPPED ReadOv {};
    OVERLAPPED WriteOv {};
    bool ReadPending = false;
    bool WritePending = false;
    char ReadBuf[4096] {};
    DWORD ReadGot = 0;   // bytes of ReadBuf not yet handed out
    DWORD ReadPos = 0;
    QByteArray WriteBuf;

    TPortIo()
    {
        ReadOv.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WriteOv.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~TPortIo()
    {
        if (ReadOv.hEvent)
            ::CloseHandle(ReadOv.hEvent);
        if (WriteOv.hEvent)
            ::CloseHandle(WriteOv.hEvent);
    }
    TPortIo(const TPortIo &) = delete;
    TPortIo &operator=(const TPortIo &) = delete;
    DWORD Buffered() const { return ReadGot - ReadPos; }
};

struct TMy485Comm::TPlatform {
    std::shared_ptr<TPortIo> Io = std::make_shared<TPortIo>();
    // Held while the port is open; see Open().
    HANDLE PortMutex = nullptr;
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
    if (!FPlatform->Io)
        FPlatform->Io = std::make_shared<TPortIo>();
    if (!FPlatform->Io->ReadOv.hEvent || !FPlatform->Io->WriteOv.hEvent) {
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

    // Every field that decides what reaches the line is set, whatever the
    // driver or the last terminal program left; what was read only fills
    // the rest. A driver may fail to tell a speed it cannot name: Wine
    // cannot read a pseudo-terminal that a Linux program left at 9615 baud.
    DCB dcb {};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h, &dcb)) {
        dcb = DCB {};
        dcb.DCBlength = sizeof dcb;
    }

    // Raw binary 8N1.
    dcb.BaudRate = FBaud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    // No hardware flow control: most converters do not drive CTS or DSR,
    // and every write would wait for them.
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    // DTR and RTS on and left alone, as most converters powered from them
    // need; the converter switches the RS-485 direction itself.
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    // No software flow control, dropped NUL bytes or error replacement:
    // each would eat or change bytes of the frames.
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    // A line error must not stop all traffic until it is cleared.
    dcb.fAbortOnError = FALSE;
    // Unused with the above, but SetCommState checks them: equal XON and
    // XOFF characters, or limits beyond the queue, are refused.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    // Only the driver's answer counts: a driver that reads back another
    // speed (Wine's pseudo-terminals say 38400 for any unusual one) still
    // took it.
    if (!::SetCommState(h, &dcb))
        return refuse(TPortError::SettingsRefused, QStringLiteral("the port refused %1 baud 8N1").arg(FBaud));

    // A read waits for its first byte without end (the wait that gives up
    // is ours) and returns once the line is quiet for two milliseconds,
    // about two bytes' time. Wine does not know the "return as soon as
    // anything is there" setting of MAXDWORD intervals; this one means the
    // same on both. A write is bounded by us at its wire time and
    // StallMarginMs; the driver's own limit, twice the wire time and a
    // second, only stands behind a driver that ignores the cancel.
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = 2;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = DWORD(WireTimeMs(2, FBaud));
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!::SetCommTimeouts(h, &timeouts))
        return refuse(TPortError::Other, QStringLiteral("not a serial port"));

    ::PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    DWORD errors = 0;
    ::ClearCommError(h, &errors, nullptr);

    FCom = reinterpret_cast<std::intptr_t>(h);
    TPortIo &io = *p.Io;
    io.ReadPending = io.WritePending = false;
    io.ReadGot = io.ReadPos = 0;
    MarkOpened();
    return true;
}

void TMy485Comm::Close()
{
    if (FCom == -1)
        return;
    FOpened.store(false, std::memory_order_release);
    TPlatform &p = *FPlatform;
    const HANDLE h = H(FCom);
    FCom = -1;
    // Some drivers of clone chips never finish a cancelled read once the
    // converter is pulled, and CloseHandle waits for it without end. The
    // close gets a second; after that the handle, and what its pending
    // transfers own, are left to the thread still closing it.
    std::shared_ptr<TPortIo> io = std::move(p.Io);
    CloseWithin([io, h] {
        if (io->ReadPending || io->WritePending) {
            ::CancelIoEx(h, nullptr);
            DWORD got = 0;
            if (io->ReadPending)
                ::GetOverlappedResult(h, &io->ReadOv, &got, TRUE);
            if (io->WritePending)
                ::GetOverlappedResult(h, &io->WriteOv, &got, TRUE);
            io->ReadPending = io->WritePending = false;
        }
        ::CloseHandle(h);
    });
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
    TPortIo &io = *FPlatform->Io;
    // A read that completed hands its bytes over first.
    if (io.ReadPending && ::WaitForSingleObject(io.ReadOv.hEvent, 0) == WAIT_OBJECT_0) {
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
    return int(std::min<DWORD>(io.Buffered() + status.cbInQue, DWORD(INT_MAX)));
}

TMy485Comm::TWaitResult TMy485Comm::WaitInput(int TimeoutMs, TWakeEvent *Wake)
{
    if (FCom == -1)
        return TWaitResult::Closed;
    TPortIo &io = *FPlatform->Io;
    if (io.Buffered() > 0)
        return TWaitResult::Input;
    // A read that ends with nothing is simply started again; the loop ends
    // by input, wake, our time-out or a loss.
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        const ULONGLONG spent = ::GetTickCount64() - start;
        const DWORD wait = spent >= ULONGLONG(std::max(TimeoutMs, 0)) ? 0 : DWORD(TimeoutMs - int(spent));
        if (!io.ReadPending) {
            io.ReadGot = io.ReadPos = 0;
            ::ResetEvent(io.ReadOv.hEvent);
            DWORD got = 0;
            if (::ReadFile(H(FCom), io.ReadBuf, sizeof io.ReadBuf, &got, &io.ReadOv)) {
                // Done at once; the event is set as well, nothing is pending.
                if (got > 0) {
                    io.ReadGot = got;
                    return TWaitResult::Input;
                }
            } else {
                const DWORD err = ::GetLastError();
                if (err != ERROR_IO_PENDING) {
                    CloseLost(LostReason(err));
                    return TWaitResult::Closed;
                }
                io.ReadPending = true;
            }
        }
        if (io.ReadPending) {
            HANDLE events[2] = {io.ReadOv.hEvent, Wake ? reinterpret_cast<HANDLE>(Wake->Native()) : nullptr};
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
            const BOOL ok = ::GetOverlappedResult(H(FCom), &io.ReadOv, &got, FALSE);
            io.ReadPending = false;
            if (!ok) {
                // A pulled converter ends the read with ERROR_ACCESS_DENIED,
                // ERROR_OPERATION_ABORTED, ERROR_BAD_COMMAND or another
                // failure: the port is gone.
                CloseLost(LostReason(::GetLastError()));
                return TWaitResult::Closed;
            }
            if (got > 0) {
                io.ReadGot = got;
                io.ReadPos = 0;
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
    TPortIo &io = *FPlatform->Io;
    if (io.Buffered() == 0 && (!io.ReadPending || WaitInput(0) != TWaitResult::Input))
        return 0;
    const DWORD n = std::min<DWORD>(io.Buffered(), DWORD(Max));
    std::memcpy(Buf, io.ReadBuf + io.ReadPos, n);
    io.ReadPos += n;
    return int(n);
}

bool TMy485Comm::PutString(const QByteArray &aStr)
{
    if (FCom == -1)
        return false;
    if (aStr.isEmpty())
        return true;
    TPortIo &io = *FPlatform->Io;
    const HANDLE h = H(FCom);
    // The write before was given up and its driver has not let go of it.
    if (io.WritePending) {
        if (::WaitForSingleObject(io.WriteOv.hEvent, 0) != WAIT_OBJECT_0) {
            MarkStalled();
            return false;
        }
        DWORD done = 0;
        ::GetOverlappedResult(h, &io.WriteOv, &done, FALSE);
        io.WritePending = false;
    }
    // Owned by the port until the driver is done with it.
    io.WriteBuf = aStr;
    ::ResetEvent(io.WriteOv.hEvent);
    DWORD written = 0;
    if (!::WriteFile(h, io.WriteBuf.constData(), DWORD(io.WriteBuf.size()), &written, &io.WriteOv)) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_IO_PENDING) {
            CloseLost(LostReason(err));
            return false;
        }
        io.WritePending = true;
        // A converter takes a frame at once, a UART within its wire time;
        // one that holds it longer stalls, and must not hold the thread.
        const DWORD limit = DWORD(WireTimeMs(aStr.size(), FBaud) + StallMarginMs);
        if (::WaitForSingleObject(io.WriteOv.hEvent, limit) != WAIT_OBJECT_0) {
            ::CancelIoEx(h, &io.WriteOv);
            if (::WaitForSingleObject(io.WriteOv.hEvent, StallMarginMs) == WAIT_OBJECT_0) {
                ::GetOverlappedResult(h, &io.WriteOv, &written, FALSE);
                io.WritePending = false;
            }
            ::PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR);
            MarkStalled();
            return false;
        }
        io.WritePending = false;
        if (!::GetOverlappedResult(h, &io.WriteOv, &written, FALSE)) {
            const DWORD failed = ::GetLastError();
            if (failed == ERROR_SEM_TIMEOUT || failed == ERROR_COUNTER_TIMEOUT) {
                ::PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR);
                MarkStalled();
            } else {
                CloseLost(LostReason(failed));
            }
            return false;
        }
    }
    // The driver's own write limit ended it part way.
    if (written < DWORD(aStr.size())) {
        ::PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR);
        MarkStalled();
        return false;
    }
    ClearStalled();
    return true;
}

void TMy485Comm::Purge()
{
    if (FCom == -1)
        return;
    // The pending read stays; what it and the driver hold is dropped.
    TPortIo &io = *FPlatform->Io;
    if (io.ReadPending && ::WaitForSingleObject(io.ReadOv.hEvent, 0) == WAIT_OBJECT_0 && WaitInput(0) == TWaitResult::Closed)
        return;
    ::PurgeComm(H(FCom), PURGE_RXCLEAR | PURGE_TXCLEAR);
    io.ReadPos = io.ReadGot;
}
