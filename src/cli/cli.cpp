#include "cli/cli.h"

#include <cstdio>

#include "app/config.h"

namespace Cli {

namespace {

void PrintTo(std::FILE *Stream, const QString &Text)
{
    std::fputs(Text.toLocal8Bit().constData(), Stream);
    std::fflush(Stream);
}

bool ParsePort(const QString &Text, int &Port)
{
    bool ok = false;
    const int value = Text.toInt(&ok, 10);
    if (!ok || value < 1 || value > 255)
        return false;
    Port = value;
    return true;
}

} // namespace

bool ParseOptions(const QStringList &Args, TOptions &Options, QString &Error)
{
    Options = TOptions();
    int i = 0;
    for (; i < Args.size(); ++i) {
        const QString &arg = Args.at(i);
        if (arg == QLatin1String("--")) {
            ++i;
            break;
        }
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            break;
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            Options.Help = true;
            continue;
        }
        QString value;
        if (arg == QLatin1String("--port")) {
            if (i + 1 >= Args.size()) {
                Error = QStringLiteral("--port needs a port number");
                return false;
            }
            value = Args.at(++i);
        } else if (arg.startsWith(QLatin1String("--port="))) {
            value = arg.mid(7);
        } else {
            Error = QStringLiteral("unknown option '%1'").arg(arg);
            return false;
        }
        int port = 0;
        if (!ParsePort(value, port)) {
            Error = QStringLiteral("port number must be 1 to 255, not '%1'").arg(value);
            return false;
        }
        Options.Port = port;
    }
    if (i < Args.size()) {
        Options.Command = Args.at(i);
        Options.Args = Args.mid(i + 1);
    }
    return true;
}

const QList<TCommand> &Commands()
{
    static const QList<TCommand> commands {
        {QStringLiteral("monitor"), QStringLiteral("monitor"),
         QStringLiteral("show each change of the port and the door station's link until interrupted"),
         0, 0, &RunMonitor},
    };
    return commands;
}

const TCommand *FindCommand(const QString &Name)
{
    for (const TCommand &c : Commands())
        if (c.Name == Name)
            return &c;
    return nullptr;
}

QString UsageText()
{
    QString text = QStringLiteral(
        "usage: vzr40ctl [--port N] COMMAND [ARGS...]\n"
        "\n"
        "  --port N   serial port N (COMN): <port dir>/COMN, else /dev/ttyUSB<N-1>;\n"
        "             default: the port in Config.xml\n"
        "\n"
        "commands:\n");
    for (const TCommand &c : Commands())
        text += QStringLiteral("  %1\n      %2\n").arg(c.Synopsis, c.Summary);
    return text;
}

int Main(const QStringList &Args)
{
    TOptions options;
    QString error;
    if (!ParseOptions(Args, options, error)) {
        PrintTo(stderr, QStringLiteral("vzr40ctl: %1\n\n").arg(error) + UsageText());
        return ExitUsage;
    }
    if (options.Help) {
        PrintTo(stdout, UsageText());
        return ExitOk;
    }
    if (options.Command.isEmpty()) {
        PrintTo(stderr, UsageText());
        return ExitUsage;
    }
    const TCommand *command = FindCommand(options.Command);
    if (!command) {
        PrintTo(stderr, QStringLiteral("vzr40ctl: unknown command '%1'\n\n").arg(options.Command) + UsageText());
        return ExitUsage;
    }
    const int count = int(options.Args.size());
    if (count < command->MinArgs || (command->MaxArgs >= 0 && count > command->MaxArgs)) {
        PrintTo(stderr, QStringLiteral("vzr40ctl: wrong arguments\nusage: vzr40ctl [--port N] %1\n").arg(command->Synopsis));
        return ExitUsage;
    }

    LoadConfig();
    TContext context;
    context.Port = options.Port.value_or(ConfigPort);
    context.Baud = ConfigBaud;
    return command->Run(context, options.Args);
}

} // namespace Cli
