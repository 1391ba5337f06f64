// The Trace page's outputs: 100,000 rows exported as text, and the printed
// report of 10,000 rows as a PDF. The rows come in through the page's timer
// tick from trace records as the communication thread makes them.
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "common/scripted_prompts.h"
#include "device/device_data.h"
#include "protocol/commands_roomtable.h"
#include "protocol/frame_codec.h"
#include "reports/report.h"
#include "workspace/trace_page.h"
#include "workspace/workspace_context.h"

namespace {

// Hands the page a batch of trace records; sends nothing.
class TRecordsLink : public TDeviceLink {
public:
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> Records;

    bool DeviceLinked() const override { return true; }
    void Execute(const TBaseDeviceCmd &, TCmdExecuteResult &Result) override { Result.ExecuteSucc = true; }
    void SetDetectDev(bool) override {}
    void SetTracing(bool) override {}
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override { return std::move(Records); }
    void ClearTraceRecords() override {}
};

// Count records of a busy bus: five kinds of transfer, every fourth failed,
// two to eight data bytes.
std::vector<std::unique_ptr<TDeviceCmd_91_R>> TraceRecords(int Count)
{
    static const char codes[] = {'\x95', '\x31', '\x84', '\xC8', '\x36'};
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> out;
    out.reserve(size_t(Count));
    for (int i = 0; i < Count; ++i) {
        QByteArray data("0");
        data += i % 4 == 3 ? '1' : '0';
        data += char(i % 32 + 1);
        data += char(0);
        data += codes[i % 5];
        for (int b = 0; b < 2 + i % 7; ++b)
            data += char((i + b) & 0x7F);
        out.push_back(ReplyAs<TDeviceCmd_91_R>(FrameToReplyCmd(PackFrameBytes(0x91, data))));
    }
    return out;
}

template <class F>
double Seconds(F &&Run)
{
    QElapsedTimer timer;
    timer.start();
    Run();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TRecordsLink link;
    TDevice_VZR40 device;
    TScriptedPrompts prompts;
    TWorkspaceContext context {link, device, prompts};

    TTracePage big(context);
    link.Records = TraceRecords(100000);
    const double fill = Seconds([&] { big.TraceTimerTimer(); });
    const QString text = dir.filePath(QStringLiteral("trace.txt"));
    const double exported = Seconds([&] { big.ExportTraceTo(text); });
    std::printf("trace table of %d rows filled in one tick: %.3f s\n", big.Query_Trace.RecordCount(), fill);
    std::printf("export of %d rows: %.3f s, %lld bytes (goal 0.5 s)\n", big.Query_Trace.RecordCount(), exported,
                QFileInfo(text).size());

    TTracePage page(context);
    link.Records = TraceRecords(10000);
    page.TraceTimerTimer();
    const TReport report = TraceReport(page.Query_Trace, {QStringLiteral("VZR40"), QStringLiteral("2024000017"),
                                                          QDateTime::currentDateTime(), QString()});
    const QString pdf = dir.filePath(QStringLiteral("trace.pdf"));
    const double written = Seconds([&] { SaveReportPdf(report, pdf); });
    std::printf("PDF report of %d rows: %.3f s, %lld bytes (goal 5 s)\n", page.Query_Trace.RecordCount(), written,
                QFileInfo(pdf).size());
    return 0;
}
