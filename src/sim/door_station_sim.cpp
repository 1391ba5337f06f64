#include "sim/door_station_sim.h"

#include <mutex>

#include "common/utility.h"

QString DefaultSimPortDir()
{
    const QByteArray env = qgetenv("VZR40_PORT_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return AppPath() + QStringLiteral("ports");
}

struct TDoorStationSim::TImpl {
    TSimOptions Options;
    mutable std::mutex Lock;
    TSimState State;
};

TDoorStationSim::TDoorStationSim(TSimOptions Options) : d(std::make_unique<TImpl>())
{
    d->Options = std::move(Options);
}

TDoorStationSim::~TDoorStationSim() { Stop(); }

bool TDoorStationSim::Start(QString *Error)
{
    if (Error)
        *Error = QStringLiteral("not implemented");
    return false;
}

void TDoorStationSim::Stop() {}
QString TDoorStationSim::LinkPath() const { return QString(); }
TSimState TDoorStationSim::State() const { std::lock_guard g(d->Lock); return d->State; }
void TDoorStationSim::SetState(const TSimState &State) { std::lock_guard g(d->Lock); d->State = State; }
bool TDoorStationSim::SaveState(const QString &, QString *) const { return false; }
bool TDoorStationSim::LoadState(const QString &, QString *) { return false; }
void TDoorStationSim::PresentCard(const QString &) {}
void TDoorStationSim::Unplug() {}
bool TDoorStationSim::Plug(QString *) { return false; }
bool TDoorStationSim::Plugged() const { return false; }
void TDoorStationSim::SetOnline(const QList<int> &, bool) {}
void TDoorStationSim::SendTrace(int) {}
void TDoorStationSim::SetFaults(const TSimFaults &) {}
QList<TDoorStationSim::TReceived> TDoorStationSim::ReceivedFrames() const { return {}; }
void TDoorStationSim::ClearReceived() {}
int TDoorStationSim::HostAckCount() const { return 0; }
quint64 TDoorStationSim::BytesWritten() const { return 0; }
quint64 TDoorStationSim::BytesRead() const { return 0; }
void TDoorStationSim::SetLogger(std::function<void(const QString &)>) {}
