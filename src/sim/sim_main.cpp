// vzr40-sim: the door station behind a pseudo-terminal or a TCP port, for
// tests, benchmarks and demonstrations without hardware.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include <QRegularExpression>

#include <unistd.h>

#include "sim/door_station_sim.h"
#include "sim/sim_args.h"

namespace {

// Flushes after every line so that a program reading through a pipe sees each answer at once.
void Say(const QString &Line)
{
    std::fputs(qPrintable(Line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void Complain(const QString &Line)
{
    // Diagnostics go to standard error with the program's prefix; the simulator's log lines take
    // the same path.
    std::fputs(qPrintable(QStringLiteral("vzr40-sim: ") + Line + QLatin1Char('\n')), stderr);
}

// One standard-input command; false for quit. The answer is one line on
// standard output, "ok" or "error: ...".
bool RunCommand(TDoorStationSim &Sim, const QString &SaveFile, const QString &Line)
{
    // simplified() trims and collapses whitespace, a trailing carriage return included, so "card
    // 01234567\r" gives the words card and 01234567.
    const QStringList words = Line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString cmd = words[0];
    const QString arg = words.value(1);
    auto error = [](const QString &Why) { Say(QStringLiteral("error: ") + Why); };
    // A command takes at most one argument; a missing argument reads as empty.
    if (words.size() > 2) {
        error(QStringLiteral("too many words in \"%1\"").arg(Line.trimmed()));
    } else if (cmd == QLatin1String("quit")) {
        return false;
    } else if (cmd == QLatin1String("card")) {
        static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
        // Both sides are eight digits, so text order equals numeric order: 16777214 passes, while
        // 16777215 and 99999999 fail.
        if (!eight.match(arg).hasMatch() || arg >= QLatin1String("16777215"))
            error(QStringLiteral("card needs eight digits below 16777215"));
        else {
            Sim.PresentCard(arg);
            Say(QStringLiteral("ok"));
        }
    } else if (cmd == QLatin1String("unplug")) {
        Sim.Unplug();
        Say(QStringLiteral("ok"));
    } else if (cmd == QLatin1String("plug")) {
        QString why;
        if (Sim.Plug(&why))
            Say(QStringLiteral("ok"));
        else
            error(why);
    } else if (cmd == QLatin1String("online") || cmd == QLatin1String("offline")) {
        QList<int> list;
        QString why;
        // ParseAddressList fills list, or puts the reason for refusing it in why.
        if (!ParseAddressList(arg, list, &why))
            error(why);
        else {
            Sim.SetOnline(list, cmd == QLatin1String("online"));
            Say(QStringLiteral("ok"));
        }
    } else if (cmd == QLatin1String("trace")) {
        bool ok = false;
        const int n = arg.toInt(&ok);
        // toInt fails on empty or non-numeric text, leaving ok false, so "trace", "trace x" and
        // "trace 0" are all refused.
        if (!ok || n < 1 || n > 100000)
            error(QStringLiteral("trace needs a count from 1 to 100000"));
        else if (!Sim.State().Tracing)
            error(QStringLiteral("not tracing: the host has not started a trace"));
        else {
            Sim.SendTrace(n);
            Say(QStringLiteral("ok"));
        }
    } else if (cmd == QLatin1String("bytes")) {
        // What crossed the pseudo-terminal so far, for figures over the wire time.
        Say(QStringLiteral("ok read %1 written %2").arg(Sim.BytesRead()).arg(Sim.BytesWritten()));
    } else if (cmd == QLatin1String("save")) {
        QString why;
        // SaveFile is the --save-state path that main took out of the options; empty means none
        // was given.
        if (SaveFile.isEmpty())
            error(QStringLiteral("no --save-state file given"));
        else if (!Sim.SaveState(SaveFile, &why))
            error(why);
        else
            Say(QStringLiteral("ok"));
    } else {
        error(QStringLiteral("unknown command \"%1\"").arg(cmd));
    }
    return true;
}

// Set by the SIGINT and SIGTERM handler, which does nothing else; the main loop checks it at least
// every 100 ms.
std::atomic<bool> StopSignalled {false};

extern "C" void OnStopSignal(int)
{
    StopSignalled = true;
}

// Standard input, a line at a time, read on a thread of its own so that
// the main loop also sees the stop signals; the same on every system.
struct TInputLines {
    std::mutex Lock;
    std::condition_variable Arrived;
    // Complete lines without their newline, oldest first, guarded by Lock.
    std::deque<QByteArray> Lines;
    // Set once standard input ends or a read fails; Lines may still hold lines at that point.
    bool Ended = false;

    void Run()
    {
        QByteArray pending;
        char buf[1024];
        for (;;) {
            // Blocking read of descriptor 0; a result of 0 (end of input) or an error ends the
            // loop.
            const auto n = ::read(0, buf, sizeof buf);
            if (n <= 0)
                break;
            pending.append(buf, qsizetype(n));
            int nl;
            // Splits every complete line out of what has arrived: a chunk "a\nb" queues a and
            // keeps b pending.
            while ((nl = pending.indexOf('\n')) >= 0) {
                std::lock_guard g(Lock);
                Lines.push_back(pending.left(nl));
                pending.remove(0, nl + 1);
                Arrived.notify_all();
            }
        }
        std::lock_guard g(Lock);
        // A last line without a newline is still delivered.
        if (!pending.isEmpty())
            Lines.push_back(pending);
        Ended = true;
        Arrived.notify_all();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    TSimArgs parsed;
    QString why;
    // Bad arguments: the reason and the usage go to standard error, with exit status 2.
    if (!ParseSimArgs(args, parsed, &why)) {
        Complain(why);
        std::fputs(qPrintable(SimUsage()), stderr);
        return 2;
    }
    if (parsed.Help) {
        std::fputs(qPrintable(SimUsage()), stdout);
        return 0;
    }

    // Installed before the simulator starts, so a stop signal during startup is noted.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    const QString saveFile = parsed.Options.SaveStateFile;
    parsed.Options.SaveStateFile.clear();   // saved here, so a failure sets the exit status
    TDoorStationSim sim(parsed.Options);
    sim.SetLogger([](const QString &Line) { Complain(Line); });
    // A state file replaces the defaults. The model, serial, online list and card count given
    // explicitly on the command line then override what it holds.
    if (!parsed.StateFile.isEmpty()) {
        if (!sim.LoadState(parsed.StateFile, &why)) {
            Complain(why);
            return 1;
        }
        TSimState s = sim.State();
        if (parsed.ModelGiven)
            s.Model = parsed.Options.Model;
        if (parsed.SerialGiven)
            s.Serial = parsed.Options.Serial;
        if (parsed.OnlineGiven)
            s.Online = parsed.Options.Online;
        // A card count of 0 or more was asked for, so the generated cards replace the file's
        // cards.
        if (parsed.Options.Cards >= 0)
            s.Cards = GeneratedCards(parsed.Options.Cards);
        sim.SetState(s);
    }
    if (!sim.Start(&why)) {
        Complain(why);
        return 1;
    }
    // The ready line gives the address clients should use, and a test can wait for it before
    // sending commands.
    Say(QStringLiteral("ready ") + sim.Address());

    // The reader stays blocked in its read when the simulator ends by a
    // signal; the process ends it.
    auto input = std::make_shared<TInputLines>();
    // The shared pointer keeps the reader's object alive for as long as the detached thread runs.
    std::thread([input] { input->Run(); }).detach();
    bool running = true;
    bool inputOpen = true;
    while (running && !StopSignalled) {
        std::unique_lock g(input->Lock);
        // Wakes for new lines, for an input end seen for the first time, or after 100 ms to check
        // StopSignalled. Once inputOpen is false, an ended input no longer wakes it, so the loop
        // waits instead of spinning.
        input->Arrived.wait_for(g, std::chrono::milliseconds(100), [&] { return !input->Lines.empty() || (input->Ended && inputOpen); });
        while (running && !input->Lines.empty()) {
            const QString line = QString::fromLocal8Bit(input->Lines.front());
            input->Lines.pop_front();
            // The lock is released while a command runs so that the reader can keep queueing
            // lines.
            g.unlock();
            // quit gives false, which leaves any later queued lines unrun.
            running = RunCommand(sim, saveFile, line);
            g.lock();
        }
        // Without standard input the simulator runs until a signal, unless
        // it was started to end with its input.
        if (input->Ended) {
            inputOpen = false;
            if (parsed.QuitAtEof)
                running = false;
        }
    }

    // Stopped before saving, so the saved state is the final one.
    sim.Stop();
    if (!saveFile.isEmpty() && !sim.SaveState(saveFile, &why)) {
        Complain(why);
        return 1;
    }
    return 0;
}
