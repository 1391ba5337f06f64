// vzr40-sim: the door station behind a pseudo-terminal, for tests, benchmarks
// and demonstrations without hardware.

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <QRegularExpression>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "sim/door_station_sim.h"
#include "sim/sim_args.h"

namespace {

void Say(const QString &Line)
{
    std::fputs(qPrintable(Line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void Complain(const QString &Line)
{
    std::fputs(qPrintable(QStringLiteral("vzr40-sim: ") + Line + QLatin1Char('\n')), stderr);
}

// One standard-input command; false for quit. The answer is one line on
// standard output, "ok" or "error: ...".
bool RunCommand(TDoorStationSim &Sim, const QString &SaveFile, const QString &Line)
{
    const QStringList words = Line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString cmd = words[0];
    const QString arg = words.value(1);
    auto error = [](const QString &Why) { Say(QStringLiteral("error: ") + Why); };
    if (words.size() > 2) {
        error(QStringLiteral("too many words in \"%1\"").arg(Line.trimmed()));
    } else if (cmd == QLatin1String("quit")) {
        return false;
    } else if (cmd == QLatin1String("card")) {
        static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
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
        if (!ParseAddressList(arg, list, &why))
            error(why);
        else {
            Sim.SetOnline(list, cmd == QLatin1String("online"));
            Say(QStringLiteral("ok"));
        }
    } else if (cmd == QLatin1String("trace")) {
        bool ok = false;
        const int n = arg.toInt(&ok);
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

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    TSimArgs parsed;
    QString why;
    if (!ParseSimArgs(args, parsed, &why)) {
        Complain(why);
        std::fputs(qPrintable(SimUsage()), stderr);
        return 2;
    }
    if (parsed.Help) {
        std::fputs(qPrintable(SimUsage()), stdout);
        return 0;
    }

    // Signals arrive through a descriptor; the serving thread inherits the mask.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int sigFd = signalfd(-1, &mask, SFD_CLOEXEC);

    const QString saveFile = parsed.Options.SaveStateFile;
    parsed.Options.SaveStateFile.clear();   // saved here, so a failure sets the exit status
    TDoorStationSim sim(parsed.Options);
    sim.SetLogger([](const QString &Line) { Complain(Line); });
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
        if (parsed.Options.Cards >= 0)
            s.Cards = GeneratedCards(parsed.Options.Cards);
        sim.SetState(s);
    }
    if (!sim.Start(&why)) {
        Complain(why);
        return 1;
    }
    Say(QStringLiteral("ready ") + sim.LinkPath());

    QByteArray input;
    bool stdinOpen = true;
    bool running = true;
    while (running) {
        pollfd fds[2] = {{sigFd, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[1024];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                // Without standard input the simulator runs until a signal.
                stdinOpen = false;
                input.append('\n');
            } else {
                input.append(buf, n);
            }
            int nl;
            while (running && (nl = input.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(input.left(nl));
                input.remove(0, nl + 1);
                running = RunCommand(sim, saveFile, line);
            }
            if (!stdinOpen)
                input.clear();
        }
    }

    sim.Stop();
    if (!saveFile.isEmpty() && !sim.SaveState(saveFile, &why)) {
        Complain(why);
        return 1;
    }
    return 0;
}
