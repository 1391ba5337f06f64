#pragma once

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
    // Reads and drops whatever the slave sent.
    void Drain() const;
    // What arrives within TimeoutMs, stopping early once Count bytes are in.
    QByteArray Read(int Count, int TimeoutMs) const;

private:
    int FMaster = -1;
    QString FSlavePath;
};
