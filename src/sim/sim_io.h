#pragma once

#include <cstdint>

#include <QString>

// What the simulator needs of the system, one file per platform
// (sim_io_posix.cpp, sim_io_win.cpp): a pseudo-terminal and its link
// (Linux only), a TCP listener, waiting on descriptors, a wake-up, a clock.
// A descriptor is a file descriptor on Linux and a SOCKET on Windows.
using TSimFd = std::intptr_t;
constexpr TSimFd NoSimFd = -1;

std::int64_t SimMonotonicNs();
void SimSleepUntilNs(std::int64_t Deadline);

struct TSimPollEntry {
    TSimFd Fd = NoSimFd;   // NoSimFd: not watched
    bool Write = false;    // wait for room to write instead of input
    bool Ready = false;    // out: input (or room) waits
    bool Hangup = false;   // out: the far end is gone or the descriptor failed
};
// Waits at most TimeoutMs (-1: no limit); the number of entries that are
// ready or hung up, 0 on time-out, -1 on an error other than a signal.
int SimPoll(TSimPollEntry *Entries, int Count, int TimeoutMs);

// Bytes read or written (> 0); 0 when none could be now; -1 when the far
// end is gone (a read of nothing included).
long SimRead(TSimFd Fd, bool Socket, char *Buf, long Size);
long SimWrite(TSimFd Fd, bool Socket, const char *Data, long Size);
void SimClose(TSimFd Fd, bool Socket);

// Wakes the serving thread's wait from any thread.
class TSimWake {
public:
    bool Open(QString *Error);
    void Close();
    void Signal();
    void Drain();
    TSimFd Fd() const { return FFd; }

private:
    TSimFd FFd = NoSimFd;
};

// A pseudo-terminal in raw mode: the master the simulator serves, a slave
// held open so the master reports no hang-up while no host has the port, and
// the slave's path. Not on Windows.
bool SimOpenPty(TSimFd &Master, TSimFd &SlaveHold, QString &SlavePath, QString *Error);
// <dir>/COMn as a symbolic link to Target, made atomically.
bool SimMakeLink(const QString &Link, const QString &Target, QString *Error);
// Removes Link only when it still leads to Target.
void SimRemoveLink(const QString &Link, const QString &Target);

// A listening TCP socket on Host:Port (Port 0: any free one), non-blocking;
// BoundPort is the port it got.
TSimFd SimListen(const QString &Host, int Port, int &BoundPort, QString *Error);
// A waiting connection, non-blocking, or NoSimFd.
TSimFd SimAccept(TSimFd Listener);
