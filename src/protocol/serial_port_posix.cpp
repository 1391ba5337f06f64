#include "protocol/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// termios2 and BOTHER come from the kernel headers; <termios.h> would clash.
#include <asm/termbits.h>
#include <fcntl.h>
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

void SleepMs(int Ms)
{
    timespec ts {Ms / 1000, long(Ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

// Nothing beyond the descriptor.
struct TMy485Comm::TPlatform {
};

TMy485Comm::TMy485Comm() = default;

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
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL
                             | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CBAUD | CIBAUD);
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
    const bool frameOk = (back.c_cflag & CSIZE) == CS8 && !(back.c_cflag & (PARENB | CSTOPB));
    const bool speedOk = SpeedClose(FBaud, back.c_ospeed);
    if (!frameOk || (!speedOk && !IsPseudoTerminal(fd)))
        return refuse(EINVAL);

    ::ioctl(fd, TIOCEXCL);
    ::ioctl(fd, TCFLSH, TCIOFLUSH);

    FCom = fd;
    MarkOpened();
    return true;
}

void TMy485Comm::Close()
{
    if (FCom < 0)
        return;
    FOpened.store(false, std::memory_order_release);
    // Leaves the tty shareable again for whoever opens it next.
    ::ioctl(int(FCom), TIOCNXCL);
    ::close(int(FCom));
    FCom = -1;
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
    const char *p = aStr.constData();
    qsizetype left = aStr.size();
    const std::uint32_t start = GetTickCount32();
    while (left > 0) {
        const ssize_t n = ::write(int(FCom), p, std::size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // A full output queue drains at line speed; a queue that stays
            // full for a second is a stuck port.
            if (TickDiff(start) > 1000)
                return false;
            pollfd fd {int(FCom), POLLOUT, 0};
            if (::poll(&fd, 1, 100) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                CloseLost(QStringLiteral("the port was lost (hang-up)"));
                return false;
            }
            continue;
        }
        CloseLost(QStringLiteral("the port was lost (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    WaitSent(int(aStr.size()));
    return true;
}

// The device's answer times run from the end of what it receives, so every
// wait after a write starts once the bytes are on the wire. Bounded by the
// wire time plus a margin, so a stuck converter cannot hold us.
void TMy485Comm::WaitSent(int Bytes)
{
    if (FCom < 0 || Bytes <= 0 || FBaud == 0)
        return;
    const int wireMs = int(std::uint64_t(Bytes) * 10 * 1000 / FBaud) + 1;
    const std::uint32_t start = GetTickCount32();
    for (;;) {
        int pending = 0;
        if (::ioctl(int(FCom), TIOCOUTQ, &pending) != 0 || pending <= 0)
            return;
        const std::uint32_t spent = TickDiff(start);
        if (spent > std::uint32_t(wireMs + 50))
            return;
        SleepMs(std::clamp(int(std::uint64_t(pending) * 10 * 1000 / FBaud), 1, 20));
    }
}

void TMy485Comm::Purge()
{
    if (FCom >= 0)
        ::ioctl(int(FCom), TCFLSH, TCIOFLUSH);
}
