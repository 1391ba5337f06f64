#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QString>

// A loopback port that nothing listened on a moment ago.
int FreeLoopbackPort();

// A relay on the loopback between the program and a device server, for
// tests and benchmarks: every byte waits DelayMs each way (a round trip of
// twice that), and in the Telnet mode it plays an RFC 2217 server that
// never answers the line settings and sends a Telnet command between every
// two bytes it passes on. One client at a time; it only listens on
// 127.0.0.1.
class TTcpRelay {
public:
    struct TOptions {
        int DelayMs = 0;
        bool TelnetNoise = false;
    };

    TTcpRelay(int TargetPort, TOptions Options);
    ~TTcpRelay();
    TTcpRelay(const TTcpRelay &) = delete;
    TTcpRelay &operator=(const TTcpRelay &) = delete;

    bool Start(QString *Error = nullptr);
    void Stop();
    int Port() const { return FPort; }
    // Cuts the connection now, both ways, as a failing network would.
    void Cut();

private:
    void Run();

    int FTargetPort;
    TOptions FOptions;
    int FListener = -1;
    int FWake = -1;
    int FPort = 0;
    std::atomic<bool> FQuit {false};
    std::atomic<bool> FCut {false};
    std::thread FThread;
};
