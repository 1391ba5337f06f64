// Fuzz target for the Telnet layer of an RFC 2217 device server: whatever a
// server sends, the session never grows without bound, splitting the stream
// never changes what reaches the line, and the host's own bytes survive the
// trip through the escape and back.
// A broken invariant traps, so libFuzzer reports it like a crash.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "protocol/telnet_codec.h"

namespace {

void Check(bool Holds)
{
    if (!Holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));

    TRfc2217Session whole;
    whole.Start(9615);
    QByteArray wholeData;
    QByteArray wholeReply;
    whole.Receive(input.constData(), input.size(), wholeData, wholeReply);
    Check(wholeData.size() <= input.size());
    // Each negotiation is answered with at most one command of three bytes.
    Check(wholeReply.size() <= input.size());

    // The first byte picks the piece size of a second pass.
    const qsizetype piece = Size > 0 ? qsizetype(Data[0] % 7) + 1 : 1;
    TRfc2217Session split;
    split.Start(9615);
    QByteArray splitData;
    QByteArray splitReply;
    for (qsizetype i = 0; i < input.size(); i += piece)
        split.Receive(input.constData() + i, std::min(piece, input.size() - i), splitData, splitReply);
    Check(splitData == wholeData);
    Check(splitReply == wholeReply);
    Check(split.SettingsAnswered() == whole.SettingsAnswered());
    Check(split.SettingsProblem() == whole.SettingsProblem());

    TRfc2217Session echo;
    QByteArray echoed;
    QByteArray echoReply;
    const QByteArray wire = TRfc2217Session::Encode(input);
    echo.Receive(wire.constData(), wire.size(), echoed, echoReply);
    Check(echoed == input);
    Check(echoReply.isEmpty());
    return 0;
}
