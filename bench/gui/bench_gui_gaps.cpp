// How long the window stops answering during a device operation: the
// largest gap between the ticks of a 10 ms timer during a full Upload and
// during a Room Table download against the simulator pacing its bytes at
// 9615 baud, with each operation's total time. The window runs as it does
// for a person (progress bar, message boxes answered at once), offscreen
// when there is no display. The goal is no gap longer than 30 ms, however
// long a frame takes on the wire; nothing is asserted.
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "gui/filled_station.h"
#include "gui_bench.h"
#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/dialogs/qt_prompts.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_str.h"
#include "protocol/commands_roomtable.h"
#include "workspace/room_table.h"
#include "workspace/workspace.h"


int main(int argc, char *argv[])
{
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    // Every name and user code, so both operations run their longest.
    TSimState state = FilledStation(TSimState());
    state.RoomTable.clear();
    for (int a = 1; a <= RoomTableRows; ++a) {
        state.Names[a - 1] = QStringLiteral("[%1]Tenant %1").arg(a, 3, 10, QLatin1Char('0')).toLatin1();
        state.RoomTable.append({QByteArray::number(1000 + a), RoomAddrText(a).toLatin1()});
    }
    TBenchWindow bench;
    if (!bench.Open(state))
        return 1;
    TBenchPrompts &prompts = bench.Prompts;

    QPushButton *upload = bench.Button("Btn_Upload");
    QPushButton *download = bench.Button("Btn_DownloadRoomTable");
    bench.Window->findChild<QTabWidget *>(QStringLiteral("WorkPage"))->setCurrentIndex(int(TWorkPage::RoomTable));
    // The longest frame either way: a call-table reply of seven entries.
    const int longest = 6 + 4 + CallTableChunk * TCallTableItem::PackSize;
    std::printf("paced simulator, %d names, %d user codes; longest frame %d bytes = %.0f ms on the wire, "
                "goal: no gap above %.0f ms\n",
                RoomTableRows, RoomTableRows, longest, WireMs(longest), GapGoalMs);
    for (int run = 1; run <= runs; ++run) {
        prompts.Messages.clear();
        const TGaps up = Measure(upload);
        const bool upOk = prompts.Messages == QStringList {Txt::APP_UploadSucc};
        prompts.Messages.clear();
        const TGaps down = Measure(download);
        const bool downOk = prompts.Messages == QStringList {Txt::APP_DownloadSucc};
        std::printf("run %d: Upload %.0f ms, largest gap %.1f ms (%d ticks)%s; "
                    "Room Table download %.0f ms, largest gap %.1f ms (%d ticks)%s\n",
                    run, up.TotalMs, up.LargestMs, up.Ticks, upOk ? "" : " FAILED", down.TotalMs, down.LargestMs,
                    down.Ticks, downOk ? "" : " FAILED");
        if (!upOk || !downOk)
            std::printf("  %s\n", qPrintable(prompts.Messages.join(QStringLiteral("; "))));
    }
    return 0;
}
