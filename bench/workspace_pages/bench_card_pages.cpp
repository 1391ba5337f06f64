// The card pages' longest work. Against the simulator paced at 9615 baud:
// reading a full store of 1000 cards (Backup to File) and writing it back
// (Restore From File: clear and 67 frames). In memory: a 1000-card file
// opened into the card table; appends to a list of 500 (every card checked
// against the rows), 1000 rows saved; and 20,000 trace lines exported. Bus figures compare the elapsed time with the wire time of the
// device's bytes, the paced part.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "support/fake_view.h"
#include "support/sim_fixture.h"
#include "workspace/card_file_page.h"
#include "workspace/card_ops.h"
#include "workspace/device_card_page.h"
#include "workspace/text_export.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace.h"
#include "workspace/workspace_view.h"

namespace {

// Wall time of one call to Run, in seconds.
template <class F>
double Seconds(F &&Run)
{
    QElapsedTimer timer;
    timer.start();
    Run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Builds Count cards numbered from From upward, zero-padded to eight digits, each with "05" and an
// empty third field. Numbered(2, 5000000) gives "05000000" and "05000001".
TCardList Numbered(int Count, int From)
{
    TCardList out;
    for (int i = 0; i < Count; ++i)
        out.push_back({QStringLiteral("%1").arg(From + i, 8, 10, QLatin1Char('0')), QStringLiteral("05"), QString()});
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TSimOptions options;
    options.Pace = true;
    options.Cards = 1000;
    TSimFixture sim(options);
    if (!dir.isValid() || !sim.Start(20000)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.Error()));
        return 1;
    }
    TDevice_VZR40 device;
    TFakeView view;
    TWorkspaceContext context {sim.Link(), device, sim.Prompts()};
    context.UnbrokenWrites = &view;
    TCardOperations cards(context);
    TDeviceCardPage devicePage(context, cards);
    devicePage.SetView(view);
    TCardFilePage filePage(context, cards);
    filePage.SetView(view);
    bool ok = true;

    const QString backup = dir.filePath(QStringLiteral("backup.acd"));
    // Only the door station's bytes count as wire time, because they are the paced part. Mark lets
    // the frames the simulator received during Run be counted. ok is AND-ed, so a single failed
    // action keeps it false.
    auto bus = [&](const char *Name, auto &&Run) {
        const quint64 written0 = sim.Sim().BytesWritten();
        const int mark = sim.Mark();
        const double elapsed = Seconds([&] { ok = RunWorkspaceAction(sim.Prompts(), Run) && ok; });
        const double wire = double(sim.Sim().BytesWritten() - written0) * 10.0 / 9615.0;
        std::printf("%s: %d frames, %.2f s elapsed, device bytes %.2f s on the wire, elapsed/wire %.2f\n", Name,
                    int(sim.ReceivedCodes(mark).size()), elapsed, wire, elapsed / wire);
    };
    // Backup must come first: the restore and the timed open both read the file it writes.
    bus("backup of 1000 cards ", [&] { devicePage.BackupAccess(backup); });
    bus("restore of 1000 cards", [&] { devicePage.RestoreAccess(backup); });

    const QString other = dir.filePath(QStringLiteral("other.acd"));
    // The file holds the same number range as half.acd but twice as long. Appending it to those
    // 500 rows therefore finds 500 already listed and 500 new.
    TDevice_VZR40::SaveCardList(Numbered(1000, 5000000), QString(), QString(), other);
    const double open = Seconds([&] { filePage.OpenAccessFile(backup); });
    const QString half = dir.filePath(QStringLiteral("half.acd"));
    TDevice_VZR40::SaveCardList(Numbered(500, 5000000), QString(), QString(), half);
    // Opened untimed, so both appends start from a table of 500 rows.
    filePage.OpenAccessFile(half);
    // Every card in this file is already in the table, so all 500 are checked against the rows.
    const double appendSame = Seconds([&] { filePage.AppendFromFile(half); });
    const double appendNew = Seconds([&] { filePage.AppendFromFile(other); });
    // The two appends leave 1000 rows, and that count is printed next to the save time.
    const double save = Seconds([&] { filePage.SaveAsAccessFile(dir.filePath(QStringLiteral("saved.acd"))); });
    std::printf("open 1000 cards %.3f s; append 500 already listed to 500 %.3f s; append 1000 to 500 (500 listed, "
                "500 fit) %.3f s; save %d rows %.3f s\n",
                open, appendSame, appendNew, filePage.Query_Access.RecordCount(), save);

    // 20,000 rows of seven fields each are built before timing starts, so only the file writing is
    // measured.
    QList<QStringList> lines;
    for (int i = 0; i < 20000; ++i)
        lines << QStringList {QString::number(i + 1), QStringLiteral("12:34:56"), QStringLiteral("Success"),
                              QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("95"),
                              QStringLiteral("0A0B0C0D0E0F")};
    const double exportTime = Seconds([&] { WriteExportFile(dir.filePath(QStringLiteral("trace.txt")), lines); });
    std::printf("export of 20000 trace lines %.3f s\n", exportTime);

    // Any error shown through the prompts fails the benchmark, even when every action returned
    // true.
    const QStringList errors = sim.Prompts().Errors();
    if (!ok || !errors.isEmpty()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(errors.join(QLatin1String("; "))));
        return 1;
    }
    return 0;
}
