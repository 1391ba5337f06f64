// The Access Control page with a full store of cards. Offscreen when there
// is no display, against the simulator pacing its bytes at 9615 baud:
//  - a 1000-card file opened into Grid_Access and painted;
//  - Append From Device of 1000 cards into an empty list;
//  - the event loop's largest gap during a 1000-card Backup to File and
//    Restore From File (which backs the door station up, clears it and
//    writes the 1000 back).
// Goals: the file shown within 100 ms; no gap longer than 30 ms, however
// long a card frame takes on the wire. Nothing is asserted.
#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "gui_bench.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "workspace/card_file_page.h"
#include "workspace/workspace.h"

namespace {

constexpr int Cards = 1000;

void Report(const char *What, const TGaps &Gaps, const QStringList &Messages)
{
    std::printf("%s: %.0f ms, largest gap %.1f ms ending at %.0f ms (%d ticks); %s\n", What, Gaps.TotalMs,
                Gaps.LargestMs, Gaps.LargestEndMs, Gaps.Ticks, qPrintable(Messages.join(QStringLiteral("; "))));
}

} // namespace

int main(int argc, char *argv[])
{
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The backups before a clear go here, not into the user's own.
    qputenv("XDG_DATA_HOME", work.path().toLocal8Bit());
    TSimState state;
    state.Cards = GeneratedCards(Cards);
    TBenchWindow bench;
    if (!bench.Open(state))
        return 1;
    TBenchPrompts &prompts = bench.Prompts;
    TMainForm &window = *bench.Window;

    // The card view before a restore is confirmed as soon as it shows.
    QTimer confirm;
    confirm.setInterval(20);
    QObject::connect(&confirm, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    confirm.start();

    auto button = [&bench](const char *Name) { return bench.Button(Name); };
    auto *grid = window.findChild<QTableView *>(QStringLiteral("Grid_Access"));
    window.findChild<QTabWidget *>(QStringLiteral("WorkPage"))->setCurrentIndex(int(TWorkPage::Access));
    auto *pager = window.findChild<QTabWidget *>(QStringLiteral("AccessPager"));

    const QString file = work.filePath(QStringLiteral("cards.acd"));
    TCardList list;
    for (const TSimCard &card : state.Cards)
        list.push_back({card.CardNo, card.UserCode, QString()});
    TDevice_VZR40::SaveCardList(list, QString(), QString(), file);

    const int frameBytes = 6 + 3 + CardCodec::MaxCardsInFrame * 6;
    std::printf("paced simulator, %d cards; a card frame %d bytes = %.0f ms on the wire, goal: no gap above %.0f ms\n",
                Cards, frameBytes, WireMs(frameBytes), GapGoalMs);

    pager->setCurrentIndex(TCardFilePage::FilePagerIndex);
    prompts.OpenFile = file;
    QElapsedTimer shown;
    shown.start();
    button("Btn_OpenAccessFile")->click();
    grid->repaint();
    const double shownMs = double(shown.nsecsElapsed()) / 1e6;
    std::printf("%d-card file opened and painted in Grid_Access: %.1f ms (%d rows)\n", Cards, shownMs,
                grid->model()->rowCount());

    button("Btn_NewAccessFile")->click();
    prompts.Messages.clear();
    const TGaps append = Measure(button("Btn_Importfromdevice"));
    Report("Append From Device", append, prompts.Messages);
    std::printf("  the list holds %d rows\n", grid->model()->rowCount());

    pager->setCurrentIndex(TCardFilePage::DevicePagerIndex);
    prompts.Messages.clear();
    prompts.SaveFile = work.filePath(QStringLiteral("backup.acd"));
    Report("Backup to File", Measure(button("Btn_BackupAccess")), prompts.Messages);

    prompts.Messages.clear();
    prompts.OpenFile = prompts.SaveFile;
    prompts.Answer = true;
    Report("Restore From File", Measure(button("Btn_RestoreAccess")), prompts.Messages);
    std::printf("door station holds %lld cards after the restore\n", qlonglong(bench.Sim->State().Cards.size()));
    return 0;
}
