#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QList>
#include <QString>

#include "pty_pair.h"

// What the host put on the bus, as the door station sees it.
struct TBusEvent {
    enum TKind { Poll, Frame, Other };
    TKind Kind;
    QByteArray Bytes;
    std::uint32_t Tick;
};

// A scripted door station on the master end of a pseudo-terminal, for the
// timings and byte sequences the simulator does not produce. It answers
// polls with the ready byte and hands each host frame to a responder whose
// bytes it writes back.
class TFakeStation {
public:
    using TResponder = std::function<QByteArray(const QByteArray &Frame)>;

    explicit TFakeStation(QString Link);
    ~TFakeStation();

    bool Plug();
    // Hangs up the port, as pulling the converter does, and removes the link.
    void Unplug();

    void SetAnswerPolls(bool On);
    // Default: acknowledge every frame but the host's acknowledgement, and
    // answer the type query with the model "VZR40".
    void SetResponder(TResponder Responder);
    void Send(const QByteArray &Bytes);

    QList<TBusEvent> Events() const;
    void ClearEvents();
    int FrameCount(std::uint8_t Code) const;
    // True once Pred holds for the events seen so far.
    bool WaitUntil(const std::function<bool(const QList<TBusEvent> &)> &Pred, int TimeoutMs) const;
    bool WaitFrames(std::uint8_t Code, int Count, int TimeoutMs) const;

    static QByteArray DefaultReply(const QByteArray &Frame);

private:
    void Run();
    void Take(std::uint8_t b);
    void Record(TBusEvent::TKind Kind, const QByteArray &Bytes);

    QString FLink;
    std::unique_ptr<TPtyPair> FPty;
    std::thread FReader;
    bool FStop = false;
    bool FAnswerPolls = true;
    TResponder FResponder;
    QByteArray FPartial;
    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    QList<TBusEvent> FEvents;
};

// Frames as the door station sends them: checksum of everything before it
// (below 0x30 raised by 0x30); Stuffed doubles STX and ETX inside the data
// and raises the checksum by each doubled byte.
QByteArray StationFrame(std::uint8_t Code, const QByteArray &Data, bool Stuffed = false);
QByteArray StationAck();
QByteArray ModelReply(const QByteArray &Model);
