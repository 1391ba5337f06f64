#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include "sim/sim_state.h"

// Injected faults. Rates are probabilities from 0 to 1, drawn per frame from
// a generator seeded with TSimOptions::Seed.
//   DropAck      an accepted frame is neither acknowledged nor carried out
//   BadChecksum  a frame the simulator sends carries a wrong checksum
//   NoReply      a command is acknowledged and carried out, its data reply
//                is not sent
//   Noise        1 to 3 random bytes (never STX) go out before a frame
//   Stuff        bytes that the host does not read, or whose value is free,
//                are filled with STX and ETX, so that replies carry many
//                doubled markers (card frame byte 1 and empty slots, room
//                table bytes 8 and 10, the offline mark, trace records)
//   Absent       the poll byte is never answered; nothing else changes
//   SlowReplyMs  the data reply follows its acknowledgement this much later
//   Garbled      the monitors at these addresses answer an online check or a
//                diagnose with a reply of one byte, which no host can read
struct TSimFaults {
    double DropAck = 0;
    double BadChecksum = 0;
    double NoReply = 0;
    double Noise = 0;
    bool Stuff = false;
    bool Absent = false;
    int SlowReplyMs = 0;
    QList<int> Garbled;
};

struct TSimOptions {
    int Port = 1;
    QString PortDir;          // empty: $VZR40_PORT_DIR, else AppPath() + "ports"
    // HOST:PORT ("127.0.0.1:4001", "[::1]:0"): serve one TCP client at a
    // time there instead of a pseudo-terminal; port 0 takes a free one.
    QString Listen;
    QString StateFile;        // loaded by Start()
    QString SaveStateFile;    // written by Stop()
    int Cards = -1;           // >= 0: replace the cards by that many generated ones
    QString Model = QStringLiteral("VZR40");
    QString Serial = QStringLiteral("0123456789");
    QList<int> Online;        // not empty: these monitors answer
    bool Pace = false;        // every byte at 9615 baud, 10 bits a byte
    // > 0: a USB converter sits between the host and the line. The host's
    // bytes reach the door station at 9615 baud; the door station's, sent
    // at 9615 baud, reach the host in packets, when the converter's latency
    // timer of this many ms fires or 62 bytes wait.
    int UsbLatencyMs = 0;
    TSimFaults Faults;
    quint32 Seed = 1;
};

// $VZR40_PORT_DIR when set, else the folder "ports" beside the program.
QString DefaultSimPortDir();

// The door station behind a pseudo-terminal linked as <PortDir>/COM<Port>,
// or behind a TCP port as a device server in raw mode would carry it.
class TDoorStationSim {
public:
    explicit TDoorStationSim(TSimOptions Options);
    ~TDoorStationSim();
    TDoorStationSim(const TDoorStationSim &) = delete;
    TDoorStationSim &operator=(const TDoorStationSim &) = delete;

    bool Start(QString *Error = nullptr);
    void Stop();
    QString LinkPath() const;
    // What a host connects to: the link's path, or socket://HOST:PORT with
    // the port it listens on.
    QString Address() const;
    TSimState State() const;
    void SetState(const TSimState &State);
    bool SaveState(const QString &File, QString *Error = nullptr) const;
    bool LoadState(const QString &File, QString *Error = nullptr);
    void PresentCard(const QString &CardNo);
    // The host's port sees a hang-up at once; the link is removed (the
    // listener closed: connections are refused).
    void Unplug();
    // A new pseudo-terminal behind the same link (listening again on the
    // same port).
    bool Plug(QString *Error = nullptr);
    bool Plugged() const;
    void SetOnline(const QList<int> &Addresses, bool Online);
    // Sends Count trace records, only while tracing.
    void SendTrace(int Count);
    // Sends one trace frame with each of these data, only while tracing.
    void SendTraceData(const QList<QByteArray> &Data);
    void SetFaults(const TSimFaults &Faults);

    struct TReceived {
        quint8 Code;
        QByteArray Data;
        quint32 Tick;
    };
    // These three first let the serving thread take in every byte the host
    // wrote before the call (the line quiet for 10 ms, waiting 1 s at most),
    // so a count never misses a byte still in flight.
    // Frames from the host with a valid checksum, host acknowledgements excluded.
    QList<TReceived> ReceivedFrames() const;
    void ClearReceived();
    // Host acknowledgements (0xB1) received.
    int HostAckCount() const;
    quint64 BytesWritten() const;
    quint64 BytesRead() const;

    // Called from the serving thread for refused requests and other events.
    void SetLogger(std::function<void(const QString &)> Logger);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
