#pragma once

#include <QByteArray>
#include <QString>

// The host's end of the simulator's link, opened raw, with reads bounded in
// time so a silent simulator fails a test instead of hanging it.
class TSimHost {
public:
    explicit TSimHost(const QString &Path);
    ~TSimHost();
    TSimHost(const TSimHost &) = delete;
    TSimHost &operator=(const TSimHost &) = delete;

    bool IsOpen() const { return FFd >= 0; }
    QString Error() const { return FError; }
    void Write(const QByteArray &Bytes);
    // One byte, or -1 when none came within TimeoutMs.
    int ReadByte(int TimeoutMs);
    // Everything that arrives within Ms.
    QByteArray ReadFor(int Ms);
    // Bytes up to a complete frame, cleaned of doubled markers; empty when
    // none completed within TimeoutMs. Raw receives every byte read.
    QByteArray ReadFrame(int TimeoutMs, QByteArray *Raw = nullptr);
    // Poll byte; true when the ready byte came back.
    bool Poll(int TimeoutMs = 200);
    // Writes the command frame, reads the acknowledgement and, when wanted,
    // the data reply, which it acknowledges. Ack and Reply are cleaned frames.
    struct TExchange {
        QByteArray Ack;
        QByteArray Reply;
    };
    TExchange Command(quint8 Code, const QByteArray &Data, bool WantReply, int ReplyTimeoutMs = 1000);
    // True when the port reports a hang-up within TimeoutMs.
    bool HungUp(int TimeoutMs);

private:
    int FFd = -1;
    QString FError;
};

// Payload of a cleaned frame.
QByteArray FrameData(const QByteArray &Frame);
