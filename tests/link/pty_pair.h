#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QByteArray>
#include <QString>

// A pseudo-terminal whose slave stands in for a serial port and whose master
// end the test drives.
class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair &) = delete;
    TPtyPair &operator=(const TPtyPair &) = delete;

    bool IsOpen() const { return FMaster >= 0; }
    int Master() const { return FMaster; }
    QString SlavePath() const { return FSlavePath; }
    // Makes the slave reachable as Link (replacing what was there).
    bool LinkAs(const QString &Link) const;
    // Closing the master hangs up the slave, as an unplugged converter does.
    void CloseMaster();

    bool Write(const QByteArray &Bytes) const;
    // Writes to the slave, through a descriptor of its own, until it takes
    // no more: the port's next write finds its way blocked, as behind a
    // converter that holds its data. The number of bytes written.
    qint64 FillSlaveOutput() const;
    // Keeps the slave's output full from a thread of its own until the
    // returned holder goes. A pseudo-terminal frees its buffer when the port
    // flushes a stalled write, which a converter holding CTS never does: to
    // stand in for one over time, the room must be taken again at once.
    class THold {
    public:
        explicit THold(const QString &SlavePath);
        ~THold();
        THold(const THold &) = delete;
        THold &operator=(const THold &) = delete;

    private:
        std::atomic<bool> FStop {false};
        std::thread FThread;
    };
    std::unique_ptr<THold> HoldSlaveOutputFull() const { return std::make_unique<THold>(FSlavePath); }
    // Reads and drops whatever the slave sent.
    void Drain() const;
    // What arrives within TimeoutMs, stopping early once Count bytes are in.
    QByteArray Read(int Count, int TimeoutMs) const;

private:
    int FMaster = -1;
    QString FSlavePath;
};
