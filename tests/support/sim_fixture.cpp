/*
 * Starts a door station simulator whose port lives in a given folder or a temporary one, and
 * points VZR40_PORT_DIR there for the fixture's lifetime. It then links a communication thread to
 * the simulator through FLink. Start must succeed before the waits and frame queries are used.
 * Marks are indexes into the simulator's received frames.
 */
#include "support/sim_fixture.h"

#include "support/test_util.h"

TSimFixture::TSimFixture(TSimOptions Options) : FOptions(std::move(Options))
{
    FPortDir = FOptions.PortDir.isEmpty() ? FTempDir.path() : FOptions.PortDir;
    FOptions.PortDir = FPortDir;
    // Both the presence and the value are saved, so the destructor can restore the variable or
    // unset it.
    FHadPortDirEnv = qEnvironmentVariableIsSet("VZR40_PORT_DIR");
    FOldPortDirEnv = qgetenv("VZR40_PORT_DIR");
    qputenv("VZR40_PORT_DIR", FPortDir.toLocal8Bit());
    FSim = std::make_unique<TDoorStationSim>(FOptions);
}

TSimFixture::~TSimFixture()
{
    Stop();
    if (FHadPortDirEnv)
        qputenv("VZR40_PORT_DIR", FOldPortDirEnv);
    else
        qunsetenv("VZR40_PORT_DIR");
}

bool TSimFixture::Start(int LinkTimeoutMs)
{
    FError.clear();
    // An empty path means the temporary folder could not be made.
    if (FPortDir.isEmpty()) {
        FError = QStringLiteral("no temporary folder for the port");
        return false;
    }
    if (!FSim->Start(&FError))
        return false;
    FThread = std::make_unique<TRS485CommThread>();
    FThread->SetComPort(FOptions.Port);
    FThread->SetBaud(9615);
    FThread->SetWriteLog(false);
    FLink.SetThread(FThread.get());
    FThread->Start();
    if (!WaitLinked(LinkTimeoutMs)) {
        FError = QStringLiteral("the door station was not linked within %1 ms (%2)")
                     .arg(LinkTimeoutMs)
                     .arg(FThread->PortErrorText());
        return false;
    }
    // Drops the linking traffic, so a Mark taken now counts only the frames the test causes.
    FSim->ClearReceived();
    return true;
}

void TSimFixture::Stop()
{
    // FLink lets go of the thread before it is destroyed, so it never holds a dead pointer.
    FLink.SetThread(nullptr);
    FThread.reset();
    if (FSim)
        FSim->Stop();
}

bool TSimFixture::WaitLinked(int TimeoutMs)
{
    return WaitUntil([this] { return FLink.DeviceLinked(); }, TimeoutMs);
}

bool TSimFixture::WaitLinkLost(int TimeoutMs)
{
    // With no thread at all, the link counts as lost.
    return WaitUntil([this] { return !FThread || !FThread->Connected() || !FThread->DeviceLinked(); },
                     TimeoutMs);
}

int TSimFixture::Mark() const
{
    return int(FSim->ReceivedFrames().size());
}

QList<TDoorStationSim::TReceived> TSimFixture::ReceivedSince(int Mark) const
{
    // With five frames received and Mark 3, this gives the last two.
    return FSim->ReceivedFrames().mid(Mark);
}

QList<quint8> TSimFixture::ReceivedCodes(int Mark) const
{
    QList<quint8> codes;
    for (const auto &f : ReceivedSince(Mark))
        codes << f.Code;
    return codes;
}
