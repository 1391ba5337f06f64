// The shared fixture: the thread links to the simulator, frames the test
// causes are seen from a mark, and an unplugged station stops being linked.
#include <QtTest>

#include "protocol/commands_param.h"
#include "support/sim_fixture.h"
#include "workspace/workspace_context.h"

class TestSimFixture : public QObject {
    Q_OBJECT

private slots:
    void linksAndRecordsFrames()
    {
        TSimFixture f;
        QVERIFY2(f.Start(), qPrintable(f.Error()));
        QVERIFY(f.Link().DeviceLinked());

        const int mark = f.Mark();
        TDeviceCmd_31_S cmd;
        auto reply = ExecuteForReply<TDeviceCmd_31_R>(f.Link(), cmd);
        QVERIFY(reply);
        QCOMPARE(reply->Serial(), QStringLiteral("0123456789"));
        QCOMPARE(f.ReceivedCodes(mark), (QList<quint8> {0x31}));

        f.Sim().Unplug();
        QVERIFY(f.WaitLinkLost());
        TDeviceCmd_31_S again;
        QVERIFY(!ExecuteForReply<TDeviceCmd_31_R>(f.Link(), again));
    }
};

QTEST_GUILESS_MAIN(TestSimFixture)
#include "tst_sim_fixture.moc"
