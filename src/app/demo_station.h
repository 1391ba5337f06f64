#pragma once

#include <memory>

#include <QString>

class QProcess;

// The simulated door station of "vzr40-config --demo": the simulator
// program beside this one, serving raw TCP on a free loopback port. It ends
// with this object, and by itself when this program is gone (its standard
// input closes), so no simulator outlives the window.
class TDemoStation {
public:
    TDemoStation();
    ~TDemoStation();
    TDemoStation(const TDemoStation &) = delete;
    TDemoStation &operator=(const TDemoStation &) = delete;

    // Starts the simulator and waits until it listens; false with Error.
    bool Start(QString &Error);
    void Stop();
    bool Running() const;
    // "socket://127.0.0.1:PORT" once started.
    QString Url() const { return FUrl; }

    // vzr40-sim in the program's folder.
    static QString SimulatorPath();
    // How long the simulator may take to say it listens.
    static constexpr int StartLimitMs = 10000;

private:
    std::unique_ptr<QProcess> FProcess;
    QString FUrl;
};
