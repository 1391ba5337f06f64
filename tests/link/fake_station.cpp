/*
 * Stands in for a door station on the master side of a pseudo-terminal. A reader thread started by
 * Plug polls the master and feeds each byte to Take. Take records polls, stray bytes and whole
 * frames as events, and writes back the poll answer or the responder's reply. FLock guards the
 * stop flag, the settings, the responder and the event list, and Record signals FChanged so
 * WaitUntil and WaitFrames wake as events arrive. StationFrame builds frames with the same length
 * encoding that Take decodes.
 */
#include "fake_station.h"

#include <poll.h>
#include <unistd.h>

#include "common/tick.h"

QByteArray StationFrame(std::uint8_t Code, const QByteArray &Data, bool Stuffed)
{
    // The length goes out as four decimal digits packed two per byte, each byte raised by 0x30: n
    // = 123 gives 0x31 (digits 0 and 1) and 0x53 (digits 2 and 3).
    const int n = int(Data.size());
    QByteArray head;
    head.append(char(0x02));
    head.append(char(Code));
    head.append(char(((n / 1000) << 4 | (n / 100) % 10) + 0x30));
    head.append(char((((n / 10) % 10) << 4 | n % 10) + 0x30));
    QByteArray plain = head + Data;
    // Only the low byte of the sum is kept, and a result below 0x30 is raised by 0x30, so a sum
    // ending in 0x05 gives 0x35.
    unsigned sum = 0;
    for (char c : plain)
        sum += std::uint8_t(c);
    std::uint8_t cs = std::uint8_t(sum);
    if (cs < 0x30)
        cs = std::uint8_t(cs + 0x30);
    if (!Stuffed)
        return plain + char(cs) + char(0x03);
    QByteArray body;
    for (char c : Data) {
        body.append(c);
        // Each STX or ETX in the data is doubled and the checksum raised by that byte again, with
        // no second raise below 0x30; the length bytes still count the data before doubling.
        if (c == 0x02 || c == 0x03) {
            body.append(c);
            cs = std::uint8_t(cs + std::uint8_t(c));
        }
    }
    return head + body + char(cs) + char(0x03);
}

QByteArray StationAck()
{
    return QByteArray::fromHex("02B03031304303");
}

QByteArray ModelReply(const QByteArray &Model)
{
    return StationFrame(0x37, "0" + Model.leftJustified(10, ' ', true));
}

QByteArray TFakeStation::DefaultReply(const QByteArray &Frame)
{
    // Frames with code 0xB1 get no reply, and 0x37 gets the acknowledgement followed by a model
    // reply; any other code gets the acknowledgement alone.
    const std::uint8_t code = std::uint8_t(Frame.at(1));
    if (code == 0xB1)
        return QByteArray();
    if (code == 0x37)
        return StationAck() + ModelReply("VZR40");
    return StationAck();
}

TFakeStation::TFakeStation(QString Link)
    : FLink(std::move(Link)), FResponder(&TFakeStation::DefaultReply)
{
}

TFakeStation::~TFakeStation()
{
    Unplug();
}

bool TFakeStation::Plug()
{
    // Stops any earlier reader and removes the old link first, so Plug may be called again; on
    // failure no reader is started.
    Unplug();
    FPty = std::make_unique<TPtyPair>();
    if (!FPty->IsOpen() || !FPty->LinkAs(FLink))
        return false;
    {
        std::lock_guard lock(FLock);
        // Reset under the lock before the thread starts, so an earlier Unplug's stop flag does not
        // end the new reader at once.
        FStop = false;
        FPartial.clear();
    }
    FReader = std::thread([this] { Run(); });
    return true;
}

void TFakeStation::Unplug()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    // The reader is joined before FPty goes, since Run reads from its master until it sees FStop.
    if (FReader.joinable())
        FReader.join();
    FPty.reset();
    ::unlink(FLink.toLocal8Bit().constData());
}

void TFakeStation::SetAnswerPolls(bool On)
{
    std::lock_guard lock(FLock);
    FAnswerPolls = On;
}

void TFakeStation::SetResponder(TResponder Responder)
{
    std::lock_guard lock(FLock);
    FResponder = std::move(Responder);
}

void TFakeStation::Send(const QByteArray &Bytes)
{
    if (FPty)
        FPty->Write(Bytes);
}

QList<TBusEvent> TFakeStation::Events() const
{
    std::lock_guard lock(FLock);
    return FEvents;
}

void TFakeStation::ClearEvents()
{
    std::lock_guard lock(FLock);
    FEvents.clear();
}

int TFakeStation::FrameCount(std::uint8_t Code) const
{
    int n = 0;
    // Counts over the copy that Events returns, so FLock is not held while counting.
    for (const TBusEvent &e : Events())
        if (e.Kind == TBusEvent::Frame && std::uint8_t(e.Bytes.at(1)) == Code)
            ++n;
    return n;
}

bool TFakeStation::WaitUntil(const std::function<bool(const QList<TBusEvent> &)> &Pred, int TimeoutMs) const
{
    std::unique_lock lock(FLock);
    // Pred is checked under FLock first and again after each notification; the result is false
    // only when the time runs out with Pred still false.
    return FChanged.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [&] { return Pred(FEvents); });
}

bool TFakeStation::WaitFrames(std::uint8_t Code, int Count, int TimeoutMs) const
{
    return WaitUntil([&](const QList<TBusEvent> &Events) {
        int n = 0;
        for (const TBusEvent &e : Events)
            if (e.Kind == TBusEvent::Frame && std::uint8_t(e.Bytes.at(1)) == Code)
                ++n;
        return n >= Count;
    }, TimeoutMs);
}

void TFakeStation::Record(TBusEvent::TKind Kind, const QByteArray &Bytes)
{
    {
        std::lock_guard lock(FLock);
        FEvents.append({Kind, Bytes, GetTickCount32()});
    }
    // Notified after the lock is released; each waiter rechecks its predicate under the lock.
    FChanged.notify_all();
}

// The host never doubles markers, so a frame is exactly its length + 6 bytes.
void TFakeStation::Take(std::uint8_t b)
{
    // Outside a frame, STX opens one and 0x0A is a poll, answered with 0x0B while polls are
    // answered; any other byte is kept as Other.
    if (FPartial.isEmpty()) {
        if (b == 0x02) {
            FPartial.append(char(b));
            return;
        }
        if (b == 0x0A) {
            Record(TBusEvent::Poll, QByteArray(1, char(b)));
            bool answer;
            {
                std::lock_guard lock(FLock);
                answer = FAnswerPolls;
            }
            if (answer)
                FPty->Write(QByteArray(1, char(0x0B)));
            return;
        }
        Record(TBusEvent::Other, QByteArray(1, char(b)));
        return;
    }
    FPartial.append(char(b));
    // The length is known once STX, code and both length bytes are in, and a frame is complete at
    // n + 6 bytes: those four, the data, the checksum and ETX. Length bytes 0x30 0x35 give n = 5
    // and an 11-byte frame.
    if (FPartial.size() < 4)
        return;
    const auto digit = [&](int i) { return int(std::uint8_t(FPartial.at(i)) - 0x30); };
    const int n = (digit(2) >> 4) * 1000 + (digit(2) & 15) * 100 + (digit(3) >> 4) * 10 + (digit(3) & 15);
    if (FPartial.size() < n + 6)
        return;
    const QByteArray frame = FPartial;
    FPartial.clear();
    Record(TBusEvent::Frame, frame);
    // The responder is copied under the lock and called without it, so a SetResponder from another
    // thread cannot replace it mid-call.
    TResponder responder;
    {
        std::lock_guard lock(FLock);
        responder = FResponder;
    }
    const QByteArray reply = responder ? responder(frame) : QByteArray();
    if (!reply.isEmpty())
        FPty->Write(reply);
}

void TFakeStation::Run()
{
    for (;;) {
        {
            std::lock_guard lock(FLock);
            if (FStop)
                return;
        }
        pollfd fd {FPty->Master(), POLLIN, 0};
        // The 10 ms poll bounds how long Unplug waits for the loop to see FStop.
        if (::poll(&fd, 1, 10) <= 0)
            continue;
        // Readiness without POLLIN, such as a hang-up, would return again at once; the 5 ms sleep
        // keeps the loop from spinning.
        if (!(fd.revents & POLLIN)) {
            // No slave open: the host has not opened the port yet.
            ::poll(nullptr, 0, 5);
            continue;
        }
        char buf[512];
        const ssize_t n = ::read(FPty->Master(), buf, sizeof buf);
        // A failed read (n below zero) feeds nothing, and the loop polls again.
        for (ssize_t i = 0; i < n; ++i)
            Take(std::uint8_t(buf[i]));
    }
}
