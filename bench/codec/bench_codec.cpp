// Cost of receiving and decoding frames, against the bus: at 9615 baud a
// byte takes about 1.04 ms to arrive, so the receiver has that long per byte.

#include <chrono>
#include <cstdio>

#include <QByteArray>

#include "protocol/device_cmd.h"
#include "protocol/frame_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsPer(int Rounds, Clock::time_point Start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - Start).count() / Rounds;
}

// Receives Wire byte by byte Rounds times; returns microseconds per frame.
double Receive(const QByteArray &Wire, int Rounds)
{
    TFrameReceiver receiver;
    int complete = 0;
    const auto start = Clock::now();
    for (int i = 0; i < Rounds; ++i) {
        receiver.Reset();
        for (const char c : Wire)
            if (receiver.Push(std::uint8_t(c)) == TFrameReceiver::TStep::Complete)
                ++complete;
    }
    const double us = MicrosecondsPer(Rounds, start);
    if (complete != Rounds)
        std::printf("  (only %d of %d frames completed)\n", complete, Rounds);
    return us;
}

} // namespace

int main()
{
    const int rounds = 2000;

    const QByteArray plain = PackFrameBytes(0x91, QByteArray(250, 'A'));
    const double plainUs = Receive(plain, rounds);
    std::printf("receive 256-byte frame, no markers:   %8.1f us/frame  %6.2f us/byte\n", plainUs,
                plainUs / plain.size());

    // 0x34 flags are the only replies that carry markers in bulk.
    QByteArray marked(120, '\x02');
    marked[0] = '0';
    const QByteArray stuffed = StuffFrame(PackFrameBytes(0x34, marked));
    const double stuffedUs = Receive(stuffed, rounds);
    std::printf("receive %d-byte stuffed frame:        %8.1f us/frame  %6.2f us/byte\n", int(stuffed.size()),
                stuffedUs, stuffedUs / stuffed.size());

    const QByteArray reply31 = PackFrameBytes(
        0x31, QByteArray("1") + QByteArray::fromHex("3090307030603090") + "1110" + QByteArray(33, ' ')
                  + "VZR40     " + QByteArray::fromHex("3C37") + "345678" + QByteArray::fromHex("04000300") + "2");
    const auto start = Clock::now();
    int made = 0;
    for (int i = 0; i < rounds * 10; ++i)
        made += FrameToReplyCmd(reply31) ? 1 : 0;
    std::printf("FrameToReplyCmd, 0x31 reply:          %8.2f us/reply (%d made)\n", MicrosecondsPer(rounds * 10, start),
                made);

    std::printf("time one byte takes on the bus:       %8.1f us\n", 10.0 / 9615 * 1e6);
    return 0;
}
