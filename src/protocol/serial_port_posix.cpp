#include "protocol/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// termios2 and BOTHER come from the kernel headers; <termios.h> would clash.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include "common/tick.h"
#include "protocol/port_map.h"
#include "protocol/wake_event.h"

namespace {

// Unix98 pseudo-terminal slaves: a pty keeps whatever speed it is given, or
// none, and stands in for the converter in tests and with the simulator.
bool IsPseudoTerminal(int Fd)
{
    struct stat st {};
    if (fstat(Fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// A converter may round an odd speed to what its divisor allows; a UART
// copes with far more than 1 %.
bool SpeedClose(std::uint32_t Asked, std::uint32_t Got)
{
    const std::uint32_t diff = Asked > Got ? Asked - Got : Got - Asked;
    return std::uint64_t(diff) * 100 <= std::uint64_t(Asked);
}

// Bytes the driver holds that have not left for the converter; 0 where
// the driver cannot tell (a pseudo-terminal).
int OutQueued(int Fd)
{
    int pending = 0;
    return ::ioctl(Fd, TIOCOUTQ, &pending) == 0 ? pending : 0;
}

} // namespace

// Whether the bytes written last have left the driver in time.
struct TMy485Comm::TPlatform {
    bool Unsent = false;
    // When they should have, with the margin.
    std::uint32_t SentDue = 0;
};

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
    return QStringLiteral("%1 (%2)").arg(PortName(FComPort), FPath);
}

bool TMy485Comm::Open()
{
    if (FCom >= 0)
        return false;

    FPath = PortDevicePath(FComPort);
    if (FPath.isEmpty()) {
        Fail(TPortError::NoSuchPort, QStringLiteral("no such port"));
        return false;
    }

    const QByteArray path = FPath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            Fail(TPortError::NoSuchPort, QStringLiteral("no such port"));
            break;
        case EBUSY:
            Fail(TPortError::Busy, QStringLiteral("busy (held by another program)"));
            break;
        case EACCES:
        case EPERM:
            Fail(TPortError::PermissionDenied,
                 QStringLiteral("permission denied \u2014 add your user to the dialout group"));
            break;
        default:
            Fail(TPortError::Other, QString::fromLocal8Bit(std::strerror(err)));
            break;
        }
        return false;
    }

    // flock also keeps out a second program running as root, which
    // TIOCEXCL lets through.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        Fail(TPortError::Busy, QStringLiteral("busy (held by another program)"));
        return false;
    }

    const auto refuse = [&](int err) {
        ::close(fd);
        if (err == ENOTTY)
            Fail(TPortError::Other, QStringLiteral("not a serial port"));
        else
            Fail(TPortError::SettingsRefused,
                 QStringLiteral("the port refused %1 baud 8N1").arg(FBaud));
        return false;
    };

    termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return refuse(errno);

    // Raw binary 8N1: no translation, no echo, no signals, and no software
    // flow control, which would eat or inject 0x11 and 0x13 on the bus.
    // Nor hardware flow control, whatever the last program left: most
    // converters do not drive CTS, and every write would wait for it.
    // CLOCAL: carrier detect means nothing on a converter.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL
                             | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CBAUD | CIBAUD | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER;
    tio.c_ispeed = FBaud;
    tio.c_ospeed = FBaud;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &tio) != 0)
        return refuse(errno);

    termios2 back {};
    if (::ioctl(fd, TCGETS2, &back) != 0)
        return refuse(errno);
    const bool frameOk = (back.c_cflag & CSIZE) == CS8 && !(back.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    const bool speedOk = SpeedClose(FBaud, back.c_ospeed);
    if (!frameOk || (!speedOk && !IsPseudoTerminal(fd)))
        return refuse(EINVAL);

    // DTR and RTS on, as most converters powered from them need; a
    // pseudo-terminal has neither.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    // A serial driver's close waits up to 30 s for its output to drain;
    // ours must not. Only root may change it, so Close() also flushes.
    serial_struct serial {};
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.closing_wait != ASYNC_CLOSING_WAIT_NONE) {
        serial.closing_wait = ASYNC_CLOSING_WAIT_NONE;
        ::ioctl(fd, TIOCSSERIAL, &serial);
    }

    ::ioctl(fd, TIOCEXCL);
    ::ioctl(fd, TCFLSH, TCIOFLUSH);

    FCom = fd;
    FPlatform->Unsent = false;
    MarkOpened();
    return true;
}

void TMy485Comm::Close()
{
    if (FCom < 0)
        return;
    FOpened.store(false, std::memory_order_release);
    const int fd = int(FCom);
    FCom = -1;
    // Output a stalled converter never took would hold close(); and should
    // it block all the same, it finishes on a thread of its own.
    ::ioctl(fd, TCFLSH, TCOFLUSH);
    // Leaves the tty shareable again for whoever opens it next.
    ::ioctl(fd, TIOCNXCL);
    CloseWithin([fd] { ::close(fd); });
}

int TMy485Comm::InCount()
{
    if (FCom < 0)
        return 0;
    int count = 0;
    if (::ioctl(int(FCom), TIOCINQ, &count) != 0) {
        CloseLost(QStringLiteral("the port was lost (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 0;
    }
    return count;
}

TMy485Comm::TWaitResult TMy485Comm::WaitInput(int TimeoutMs, TWakeEvent *Wake)
{
    if (FCom < 0)
        return TWaitResult::Closed;
    pollfd fds[2] = {{int(FCom), POLLIN, 0}, {Wake ? int(Wake->Native()) : -1, POLLIN, 0}};
    const nfds_t count = Wake ? 2 : 1;
    const std::uint32_t start = GetTickCount32();
    int wait = std::max(TimeoutMs, 0);
    for (;;) {
        const int n = ::poll(fds, count, wait);
        if (n > 0)
            break;
        if (n == 0)
            return TWaitResult::TimeOut;
        if (errno != EINTR) {
            CloseLost(QStringLiteral("the port was lost (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return TWaitResult::Closed;
        }
        const std::uint32_t spent = TickDiff(start);
        if (spent >= std::uint32_t(wait))
            return TWaitResult::TimeOut;
        wait = int(std::uint32_t(TimeoutMs) - spent);
    }
    const short ev = fds[0].revents;
    if (ev & (POLLHUP | POLLERR | POLLNVAL)) {
        // Bytes still buffered are delivered before a hang-up is acted on.
        if ((ev & POLLIN) && InCount() > 0)
            return TWaitResult::Input;
        if (FCom >= 0)
            CloseLost(QStringLiteral("the port was lost (hang-up)"));
        return TWaitResult::Closed;
    }
    if (ev & POLLIN)
        return TWaitResult::Input;
    return TWaitResult::Wake;
}

int TMy485Comm::ReadBytes(char *Buf, int Max)
{
    if (FCom < 0 || Max <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(int(FCom), Buf, std::size_t(Max));
        if (n > 0)
            return int(n);
        if (n == 0) {
            CloseLost(QStringLiteral("the port was lost (hang-up)"));
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return 0;
        CloseLost(QStringLiteral("the port was lost (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 0;
    }
}

bool TMy485Comm::PutString(const QByteArray &aStr)
{
    if (FCom < 0)
        return false;
    TPlatform &p = *FPlatform;
    const int fd = int(FCom);
    // What the last write left in the driver should have gone by now.
    if (p.Unsent) {
        if (OutQueued(fd) == 0) {
            p.Unsent = false;
            ClearStalled();
        } else if (std::int32_t(GetTickCount32() - p.SentDue) > 0) {
            p.Unsent = false;
            ::ioctl(fd, TCFLSH, TCOFLUSH);
            MarkStalled();
            return false;
        }
    }
    const char *p0 = aStr.constData();
    qsizetype left = aStr.size();
    // A full queue drains at line speed; one that does not shrink for the
    // margin is held by the converter.
    std::uint32_t progressTick = GetTickCount32();
    int queued = -1;
    while (left > 0) {
        const ssize_t n = ::write(fd, p0, std::size_t(left));
        if (n > 0) {
            p0 += n;
            left -= n;
            progressTick = GetTickCount32();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            const int now = OutQueued(fd);
            if (now != queued) {
                if (queued >= 0 && now < queued)
                    progressTick = GetTickCount32();
                queued = now;
            }
            if (TickDiff(progressTick) > std::uint32_t(StallMarginMs)) {
                ::ioctl(fd, TCFLSH, TCOFLUSH);
                MarkStalled();
                return false;
            }
            pollfd pfd {fd, POLLOUT, 0};
            if (::poll(&pfd, 1, 20) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                CloseLost(QStringLiteral("the port was lost (hang-up)"));
                return false;
            }
            continue;
        }
        CloseLost(QStringLiteral("the port was lost (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const int behind = OutQueued(fd);
    if (behind == 0) {
        // Gone already, or the driver cannot tell: either way it took them.
        p.Unsent = false;
        ClearStalled();
    } else if (p.Unsent) {
        // Queued behind what the driver still holds, which is already due.
        p.SentDue += std::uint32_t(WireTimeMs(aStr.size(), FBaud));
    } else {
        p.SentDue = GetTickCount32() + std::uint32_t(WireTimeMs(behind, FBaud) + StallMarginMs);
        p.Unsent = true;
    }
    return true;
}

void TMy485Comm::Purge()
{
    if (FCom >= 0)
        ::ioctl(int(FCom), TCFLSH, TCIOFLUSH);
}
