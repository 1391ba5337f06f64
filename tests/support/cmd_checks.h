#pragma once

// What the tests of the command families share: commands in data rows,
// replies parsed from a payload, and the packing and shortened-reply checks.

#include <memory>

#include <QtTest>

#include "common/errors.h"
#include "protocol/device_cmd.h"

using TCmdPtr = std::shared_ptr<TBaseDeviceCmd>;
Q_DECLARE_METATYPE(TCmdPtr)

template <class T>
std::unique_ptr<T> Parsed(const QByteArray &Payload)
{
    auto reply = std::make_unique<T>();
    reply->SetCmdData(Payload);
    reply->DoParse();
    return reply;
}

// Cmd packs into Payload, and again when packed a second time: packing
// starts from scratch each time.
inline void CheckPacking(TBaseDeviceCmd &Cmd, const QByteArray &Payload)
{
    Cmd.DoPacking();
    QCOMPARE(Cmd.CmdData().toHex(' '), Payload.toHex(' '));
    Cmd.DoPacking();
    QCOMPARE(Cmd.CmdData().toHex(' '), Payload.toHex(' '));
}

// Every shortened Payload either parses or is refused, so none reads past
// its end; the whole Payload parses.
inline void CheckShortenedReplies(TBaseDeviceCmd &Reply, const QByteArray &Payload)
{
    for (qsizetype size = 0; size <= Payload.size(); ++size) {
        Reply.SetCmdData(Payload.left(size));
        try {
            Reply.DoParse();
        } catch (const EConvertError &) {
            QVERIFY2(size < Payload.size(), "the whole reply must parse");
        }
    }
}
