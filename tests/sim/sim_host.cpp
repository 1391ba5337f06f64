/*
 * Gives tests byte-level and frame-level access to the simulator's link, with every wait bounded.
 * The constructor opens the path raw and non-blocking and keeps the reason in FError on failure;
 * with FFd at -1, reads return -1 or empty at once. ReadByte is the one waiting primitive, a read
 * followed by poll for the time left, and ReadFor, ReadFrame, Poll and Command are built on it.
 * Command writes a frame and reads the acknowledgement. Only after the positive one does it read
 * the reply, which it then acknowledges.
 */
#include "sim_host.h"

#include <cerrno>
#include <cstring>

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "common/errors.h"
#include "protocol/frame_codec.h"

TSimHost::TSimHost(const QString &Path)
{
    // Non-blocking, so a read returns at once and waiting is left to poll with a computed timeout.
    // O_NOCTTY keeps the terminal from becoming the controlling one.
    FFd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    termios tio {};
    tcgetattr(FFd, &tio);
    // Raw mode passes every byte unchanged, with no echo or line buffering.
    cfmakeraw(&tio);
    tcsetattr(FFd, TCSANOW, &tio);
}

TSimHost::~TSimHost()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TSimHost::Write(const QByteArray &Bytes)
{
    qsizetype done = 0;
    // EAGAIN and EINTR retry at once; any other error drops the rest silently.
    while (FFd >= 0 && done < Bytes.size()) {
        const ssize_t n = ::write(FFd, Bytes.constData() + done, size_t(Bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

int TSimHost::ReadByte(int TimeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (FFd >= 0) {
        char b = 0;
        const ssize_t n = ::read(FFd, &b, 1);
        if (n == 1)
            return quint8(b);
        // Time left is measured from the start, so a timeout of 0 still tries one read.
        const int left = TimeoutMs - int(t.elapsed());
        if (left <= 0)
            return -1;
        pollfd p {FFd, POLLIN, 0};
        // A hang-up without data ends the wait rather than looping on an fd that stays ready.
        if (::poll(&p, 1, left) > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN))
            return -1;
    }
    return -1;
}

QByteArray TSimHost::ReadFor(int Ms)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    int left = Ms;
    while (left > 0) {
        const int b = ReadByte(left);
        if (b >= 0)
            out += char(b);
        left = Ms - int(t.elapsed());
    }
    return out;
}

QByteArray TSimHost::ReadFrame(int TimeoutMs, QByteArray *Raw)
{
    QElapsedTimer t;
    t.start();
    QByteArray frame;
    for (;;) {
        // Each byte gets what is left of TimeoutMs, which bounds the whole frame.
        const int b = ReadByte(std::max(0, TimeoutMs - int(t.elapsed())));
        if (b < 0)
            return QByteArray();
        if (Raw)
            *Raw += char(b);
        // Bytes before a start marker are skipped but still recorded in Raw.
        if (frame.isEmpty() && b != Frame::STX)
            continue;
        frame += char(b);
        try {
            if (b == Frame::ETX) {
                // An empty result means this end marker was data, so reading goes on.
                const QByteArray done = TryCompleteFrame(frame);
                if (!done.isEmpty())
                    return done;
            }
            if (FrameMustStop(frame))
                return QByteArray();
        } catch (const EConvertError &) {
            return QByteArray();
        }
    }
}

bool TSimHost::Poll(int TimeoutMs)
{
    Write(QByteArray(1, char(Frame::PollByte)));
    return ReadByte(TimeoutMs) == Frame::ReadyByte;
}

TSimHost::TExchange TSimHost::Command(quint8 Code, const QByteArray &Data, bool WantReply, int ReplyTimeoutMs)
{
    TExchange x;
    Write(PackFrameBytes(Code, Data));
    x.Ack = ReadFrame(500);
    // The reply is read only after the positive acknowledgement; a refusal ends the exchange.
    if (WantReply && x.Ack == PackFrameBytes(Frame::DeviceAckCode, "0")) {
        x.Reply = ReadFrame(ReplyTimeoutMs);
        if (!x.Reply.isEmpty())
            Write(HostAckFrame());
    }
    return x;
}

bool TSimHost::HungUp(int TimeoutMs)
{
    pollfd p {FFd, POLLIN, 0};
    if (::poll(&p, 1, TimeoutMs) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR))
        return true;
    char b = 0;
    const ssize_t n = ::read(FFd, &b, 1);
    // End of file or EIO means the other end was closed.
    return n == 0 || (n < 0 && errno == EIO);
}

QByteArray FrameData(const QByteArray &Frame)
{
    // Drops four leading and two trailing bytes; a frame under 6 bytes gives empty.
    return Frame.size() < 6 ? QByteArray() : Frame.mid(4, Frame.size() - 6);
}
