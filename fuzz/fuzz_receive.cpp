// Fuzz target for everything the host does with bytes from the bus.
//
// Each input is used three ways:
//  1. as a byte stream, through the receiver as the communication thread
//     reads it, one reception after another; completed frames become reply
//     objects;
//  2. as a reply payload for one registered reply class: the first byte
//     names the code (a registered reply code as it is, any other byte picks
//     one by index), the rest is the payload of a well-formed frame;
//  3. as a payload that the door station stuffs and sends, which must come
//     out of the receiver as the frame it was.
// A broken invariant traps, so libFuzzer reports it like a crash.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>

#include "common/errors.h"
#include "protocol/device_cmd.h"
#include "protocol/frame_codec.h"

namespace {

const std::vector<std::uint8_t> &ReplyCodes()
{
    static const std::vector<std::uint8_t> codes = [] {
        std::vector<std::uint8_t> list;
        for (const auto &entry : DeviceCmdManager().Entries())
            if (entry.first.startsWith(QLatin1Char('R')))
                list.push_back(std::uint8_t(entry.first.mid(1).toUInt(nullptr, 16)));
        return list;
    }();
    return codes;
}

void Check(bool Holds)
{
    if (!Holds)
        __builtin_trap();
}

void ReceiveStream(const QByteArray &Bytes)
{
    TFrameReceiver receiver;
    for (const char c : Bytes) {
        TFrameReceiver::TStep step;
        try {
            step = receiver.Push(std::uint8_t(c));
        } catch (const EConvertError &) {
            continue; // the thread drops the reception and carries on
        }
        if (step == TFrameReceiver::TStep::Complete) {
            const QByteArray &frame = receiver.Frame();
            Check(frame.size() >= 7 && frame.front() == char(Frame::STX) && frame.back() == char(Frame::ETX));
            Check(IsValidFrame(frame));
            (void)FrameToReplyCmd(frame);
        } else if (step == TFrameReceiver::TStep::Stopped) {
            try {
                (void)IsValidFrame(receiver.Frame());
            } catch (const EConvertError &) {
            }
            (void)FrameToReplyCmd(receiver.Frame());
        }
    }
}

void ParseAsReply(std::uint8_t Selector, const QByteArray &Payload)
{
    const auto &codes = ReplyCodes();
    std::uint8_t code = codes[Selector % codes.size()];
    for (const std::uint8_t c : codes)
        if (c == Selector)
            code = c;
    const auto reply = FrameToReplyCmd(PackFrameBytes(code, Payload.left(Frame::MaxDataLength)));
    if (reply)
        Check(reply->CmdCode() == code);
}

void StuffedFrameArrives(std::uint8_t Code, const QByteArray &Payload)
{
    // A code of 0x02 would pair with the STX before it, and a frame without
    // data is never valid on receipt; the door station sends neither.
    if (Code == Frame::STX || Payload.isEmpty())
        return;
    const QByteArray frame = PackFrameBytes(Code, Payload.left(Frame::MaxDataLength));
    const QByteArray stuffed = StuffFrame(frame);
    TFrameReceiver receiver;
    TFrameReceiver::TStep step = TFrameReceiver::TStep::Continue;
    qsizetype taken = 0;
    while (step == TFrameReceiver::TStep::Continue && taken < stuffed.size())
        step = receiver.Push(std::uint8_t(stuffed.at(taken++)));
    if (stuffed.size() > Frame::MaxFrameBytes) {
        Check(step == TFrameReceiver::TStep::Stopped && taken == Frame::MaxFrameBytes + 1);
        return;
    }
    Check(step == TFrameReceiver::TStep::Complete && taken == stuffed.size() && receiver.Frame() == frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    ReceiveStream(input);
    if (Size > 0) {
        const QByteArray payload(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
        ParseAsReply(Data[0], payload);
        StuffedFrameArrives(Data[0], payload);
    }
    return 0;
}
