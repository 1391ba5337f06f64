/*
 * Wraps a non-blocking pseudo-terminal master. The constructor opens, grants and unlocks it and
 * stores the slave's path, which LinkAs exposes under another name for the code under test to
 * open. Write, Read and Drain work on the master, while FillSlaveOutput opens the slave itself to
 * jam its output. Each loop retries on EINTR and waits with poll while the descriptor is not
 * ready.
 */
#include "pty_pair.h"

#include <cerrno>
#include <cstdlib>

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "common/tick.h"

TPtyPair::TPtyPair()
{
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // On any failure FMaster ends as -1 and FSlavePath stays empty, so IsOpen reports false.
    if (FMaster < 0)
        return;
    if (::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) {
        CloseMaster();
        return;
    }
    FSlavePath = QString::fromLocal8Bit(::ptsname(FMaster));
}

TPtyPair::~TPtyPair()
{
    CloseMaster();
}

void TPtyPair::CloseMaster()
{
    if (FMaster >= 0)
        ::close(FMaster);
    // Reset to -1 so that a second close, or the destructor after CloseMaster, does nothing.
    FMaster = -1;
}

bool TPtyPair::LinkAs(const QString &Link) const
{
    // The old entry is removed first, as QFile::link does not overwrite an existing file.
    QFile::remove(Link);
    return QFile::link(FSlavePath, Link);
}

bool TPtyPair::Write(const QByteArray &Bytes) const
{
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(FMaster, Bytes.constData() + done, std::size_t(Bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd fd {FMaster, POLLOUT, 0};
            ::poll(&fd, 1, 10);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

QByteArray TPtyPair::Read(int Count, int TimeoutMs) const
{
    QByteArray out;
    const std::uint32_t start = GetTickCount32();
    while (out.size() < Count) {
        const std::uint32_t spent = TickDiff(start);
        if (spent >= std::uint32_t(TimeoutMs))
            break;
        pollfd fd {FMaster, POLLIN, 0};
        // Each poll waits only the time left: with TimeoutMs 1000 and 300 ms spent, it waits 700.
        if (::poll(&fd, 1, int(std::uint32_t(TimeoutMs) - spent)) <= 0)
            continue;
        if (!(fd.revents & POLLIN)) {
            // The slave is not open (yet): nothing can come.
            ::poll(nullptr, 0, 5);
            continue;
        }
        char buf[512];
        const ssize_t n = ::read(FMaster, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

qint64 TPtyPair::FillSlaveOutput() const
{
    const int fd = ::open(QFile::encodeName(FSlavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char block[4096] = {};
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (!(n < 0 && errno == EAGAIN))
            break;
        // Room comes back while the kernel moves what it holds into the
        // master's buffer; full is when none comes for a while.
        pollfd p {fd, POLLOUT, 0};
        if (::poll(&p, 1, 200) <= 0)
            break;
    }
    ::close(fd);
    return total;
}

void TPtyPair::Drain() const
{
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(FMaster, block, sizeof block);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 or any error other than EINTR ends the drain, including EAGAIN on the
        // non-blocking master.
        break;
    }
}
