/*
 * Runs the vzr40ctl command line. Main parses the global options with ParseOptions, finds the
 * command in the static Commands table, checks its argument count against MinArgs and MaxArgs,
 * then loads the configuration, switches back to the built-in English texts and calls the
 * command's Run with a TContext built from options and config. Commands parse their own arguments
 * with ParseCommandArgs and ParseAddressRange and report problems through UsageError, which
 * returns ExitUsage. WritesPdf repeats the global parse ahead of Main, to learn whether a GUI
 * application is needed for a PDF report.
 */
#include "cli/cli.h"

#include <cstdio>

#include "app/config.h"
#include "cli/console.h"
#include "l10n/language_str.h"
#include "protocol/net_address.h"

namespace Cli {

namespace {

// A port number, or a device server's URL.
bool ParsePort(const QString &Text, TLinkPort &Port, QString &Error)
{
    // Text that LooksLikeUrl accepts is read as a network address, and ParseNetUrl fills Error
    // when it fails; any other text must be a decimal serial port number from 1 to 255.
    if (LooksLikeUrl(Text)) {
        TNetAddress address;
        if (!ParseNetUrl(Text, address, &Error))
            return false;
        Port.Network = address;
        return true;
    }
    bool ok = false;
    // Base 10, so "3" gives ComPort 3, while "0", "256", "3a" and "0x3" are all refused with the
    // same message.
    const int value = Text.toInt(&ok, 10);
    if (!ok || value < 1 || value > 255) {
        Error = QStringLiteral("port number must be 1 to 255, not '%1'").arg(Text);
        return false;
    }
    Port.ComPort = value;
    return true;
}

bool ParseWait(const QString &Text, double &Seconds)
{
    bool ok = false;
    const double value = Text.toDouble(&ok);
    // !(value > 0) refuses zero, negatives and NaN alike, since every comparison with NaN is
    // false; the upper bound is MaxWaitSeconds.
    if (!ok || !(value > 0) || value > MaxWaitSeconds)
        return false;
    Seconds = value;
    return true;
}

// "--name=value" or "--name" "value"; false when the value is missing.
bool TakeValue(const QStringList &Args, int &i, const QString &Name, QString &Value, bool &Matched)
{
    // Matched tells the caller whether this argument is option Name at all; the result is false
    // only for the separate form with nothing after it. In that form i moves onto the value, so
    // the caller's ++i skips it: {"--port", "3", "probe"} at i 0 gives Value "3", i 1, and the
    // loop goes on at "probe".
    const QString &arg = Args.at(i);
    Matched = true;
    if (arg == Name) {
        if (i + 1 >= Args.size())
            return false;
        Value = Args.at(++i);
        return true;
    }
    // Only an exact name or the name followed by '=' matches, so "--portx" is not this option and
    // ends as an unknown option.
    if (arg.startsWith(Name + QLatin1Char('='))) {
        Value = arg.mid(Name.size() + 1);
        return true;
    }
    // Not this option: true with Matched false lets the caller try the next name.
    Matched = false;
    return true;
}

} // namespace

void PrintLine(std::FILE *Stream, const QString &Line)
{
    WriteText(Stream, Line + QLatin1Char('\n'));
}

bool ParseOptions(const QStringList &Args, TOptions &Options, QString &Error)
{
    // Options is reset first, so fields from an earlier parse never survive; a repeated --port or
    // --wait simply keeps its last value.
    Options = TOptions();
    int i = 0;
    for (; i < Args.size(); ++i) {
        const QString &arg = Args.at(i);
        // "--" ends the global options; the argument after it is the command name even when it
        // begins with '-'.
        if (arg == QLatin1String("--")) {
            ++i;
            break;
        }
        // The first argument that is not an option, or a bare "-", is the command name, and
        // everything after it belongs to the command. Global options must therefore come first:
        // "probe --port 3" gives Command "probe" with Args {"--port", "3"}.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            break;
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            Options.Help = true;
            continue;
        }
        if (arg == QLatin1String("-q") || arg == QLatin1String("--quiet")) {
            Options.Quiet = true;
            continue;
        }
        QString value;
        bool matched = false;
        if (!TakeValue(Args, i, QStringLiteral("--port"), value, matched)) {
            Error = QStringLiteral("--port needs a port number or a URL");
            return false;
        }
        if (matched) {
            TLinkPort port;
            if (!ParsePort(value, port, Error))
                return false;
            Options.Port = port;
            continue;
        }
        if (!TakeValue(Args, i, QStringLiteral("--wait"), value, matched)) {
            Error = QStringLiteral("--wait needs a number of seconds");
            return false;
        }
        if (matched) {
            double seconds = 0;
            if (!ParseWait(value, seconds)) {
                Error = QStringLiteral("--wait takes seconds above 0, at most %1, not '%2'").arg(MaxWaitSeconds).arg(value);
                return false;
            }
            Options.WaitSeconds = seconds;
            continue;
        }
        // Any other argument starting with '-' before the command is refused, including a
        // command's own options such as -o.
        Error = QStringLiteral("unknown option '%1'").arg(arg);
        return false;
    }
    // With no command left, Command stays empty and Main answers with the usage text.
    if (i < Args.size()) {
        Options.Command = Args.at(i);
        Options.Args = Args.mid(i + 1);
    }
    return true;
}

bool ParseCommandArgs(const QStringList &Args, const QList<TArgInfo> &Known, TCommandArgs &Out, QString &Error)
{
    // Unlike ParseOptions, options and positional arguments may be mixed in any order here; only
    // "--" stops option parsing.
    Out = TCommandArgs();
    bool optionsEnded = false;
    for (int i = 0; i < Args.size(); ++i) {
        const QString &arg = Args.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            Out.Positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // The name is the text before the first '=', so "-o=r.pdf" looks up "-o"; an option with
        // no '=' is its own name.
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        const TArgInfo *info = nullptr;
        for (const TArgInfo &s : Known)
            if (s.Name == name)
                info = &s;
        if (!info) {
            Error = QStringLiteral("unknown option '%1'").arg(name);
            return false;
        }
        // An option given twice is refused even when both values are the same, since Options keeps
        // one value per name.
        if (Out.Options.contains(name)) {
            Error = QStringLiteral("%1 given twice").arg(name);
            return false;
        }
        QString value;
        if (info->TakesValue) {
            // section(..., 1) keeps everything after the first '=', so "-o=a=b.txt" gives
            // "a=b.txt". In the separate form the next argument is taken as it stands, even one
            // starting with '-': "-o --yes" gives "-o" the value "--yes".
            if (arg.contains(QLatin1Char('='))) {
                value = arg.section(QLatin1Char('='), 1);
            } else if (i + 1 < Args.size()) {
                value = Args.at(++i);
            } else {
                Error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
        } else if (arg.contains(QLatin1Char('='))) {
            Error = QStringLiteral("%1 takes no value").arg(name);
            return false;
        }
        Out.Options.insert(name, value);
    }
    return true;
}

bool ParseAddressRange(const QString &Text, int &From, int &To)
{
    // "5" splits into one part and "1-8" into two; "1-2-3" has three parts and is refused. "" and
    // "-5" leave an empty part that toInt cannot read.
    const QStringList parts = Text.split(QLatin1Char('-'));
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    // Two slots suffice because more than two parts were refused above.
    int values[2] = {0, 0};
    for (int i = 0; i < int(parts.size()); ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok, 10);
        if (!ok || values[i] < 1 || values[i] > 32)
            return false;
    }
    From = values[0];
    // A single address is a range of one: "5" gives From 5 and To 5. "8-1" keeps From 8 and To 1
    // as given.
    To = parts.size() == 2 ? values[1] : values[0];
    return true;
}

bool IsPdfFile(const QString &FileName)
{
    return FileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

bool WritesPdf(const QStringList &Args)
{
    TOptions options;
    QString error;
    // A command line whose global options fail, or that asks for help, needs no PDF: its usage
    // error or help text comes out first.
    if (!ParseOptions(Args, options, error) || options.Help)
        return false;
    const TCommand *command = FindCommand(options.Command);
    if (!command || !command->MayWritePdf)
        return false;
    // The command's own options are its to check; only -o matters here.
    const QStringList &args = options.Args;
    // Only the command's own arguments are scanned, up to "--", and the first -o decides: a
    // trailing "-o" with no file gives false, "-o=r.PDF" gives true.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--"))
            break;
        if (args.at(i) == QLatin1String("-o"))
            return i + 1 < args.size() && IsPdfFile(args.at(i + 1));
        if (args.at(i).startsWith(QLatin1String("-o=")))
            return IsPdfFile(args.at(i).mid(3));
    }
    return false;
}

const QList<TCommand> &Commands()
{
    // Built once on the first call; FindCommand hands out pointers into this list, which stay
    // valid for the rest of the run. The order here is the order of the usage text, and only probe
    // and monitor have their argument count checked by Main, as none.
    static const QList<TCommand> commands {
        {QStringLiteral("probe"), QStringLiteral("probe"),
         QStringLiteral("print the door station's identity, versions, serial number, voltages and card summary"),
         0, 0, &RunProbe},
        {QStringLiteral("upload"), QStringLiteral("upload -o FILE.ddx"),
         QStringLiteral("read everything from the door station and save it as a device file"),
         0, -1, &RunUpload},
        {QStringLiteral("download"), QStringLiteral("download params|advanced|tags|roomtable FILE.ddx"),
         QStringLiteral("write one group of a device file to the door station"),
         0, -1, &RunDownload},
        {QStringLiteral("cards"),
         QStringLiteral("cards backup FILE.acd | restore FILE.acd [--no-backup] | list | clear --yes [--no-backup]\n"
                        "  cards add CARD [--user-code NN] | delete CARD... | master [--add CARD] [--delete CARD]\n"
                        "  cards export FILE.acd FILE.csv | import FILE.csv FILE.acd"),
         QStringLiteral("back up, restore, list, clear, add and delete the door station's cards; show or set its master cards; "
                        "convert card files to and from CSV"),
         0, -1, &RunCards},
        {QStringLiteral("check"), QStringLiteral("check online|diagnose FROM-TO [-o FILE.txt|FILE.pdf]"),
         QStringLiteral("ask the indoor monitors FROM to TO (1 to 32) whether they answer, or for their voltages"),
         0, -1, &RunCheck, MayWritePdf},
        {QStringLiteral("trace"), QStringLiteral("trace [--seconds S] [-o FILE.txt|FILE.pdf]"),
         QStringLiteral("record the traffic on the bus for S seconds, or until interrupted"),
         0, -1, &RunTrace, MayWritePdf},
        {QStringLiteral("monitor"), QStringLiteral("monitor"),
         QStringLiteral("show each change of the port and the door station's link until interrupted"),
         0, 0, &RunMonitor},
    };
    return commands;
}

const TCommand *FindCommand(const QString &Name)
{
    // Exact, case-sensitive match on Name; an unknown name gives nullptr.
    for (const TCommand &c : Commands())
        if (c.Name == Name)
            return &c;
    return nullptr;
}

QString UsageText()
{
    QString text = QStringLiteral(
        "usage: vzr40ctl [--port N|URL] [--wait S] [--quiet] COMMAND [ARGS...]\n"
        "\n"
        "  --port N   serial port N (COMN): <port dir>/COMN, else /dev/ttyUSB<N-1>;\n"
        "             default: the port in Config.xml\n"
        "  --port socket://HOST:PORT | rfc2217://HOST:PORT\n"
        "             a device server on the network: raw TCP, or Telnet (RFC 2217)\n"
        "  --wait S   wait at most S seconds for the door station (default %1)\n"
        "  --quiet    no progress lines or success messages on standard error\n"
        "\n"
        "commands:\n").arg(DefaultWaitSeconds);
    for (const TCommand &c : Commands())
        text += QStringLiteral("  %1\n      %2\n").arg(c.Synopsis, c.Summary);
    text += QStringLiteral(
        "\n"
        "exit status: 0 success, 1 the operation failed (the reason on standard error),\n"
        "2 usage error\n");
    return text;
}

int UsageError(const QString &CommandName, const QString &Message)
{
    // The synopsis line is added only when CommandName names a known command; returning ExitUsage
    // lets callers end with return UsageError(...).
    const TCommand *command = FindCommand(CommandName);
    QString text = QStringLiteral("vzr40ctl: %1\n").arg(Message);
    if (command)
        text += QStringLiteral("usage: vzr40ctl [--port N] %1\n").arg(command->Synopsis);
    WriteText(stderr, text);
    return ExitUsage;
}

int Main(const QStringList &Args)
{
    TOptions options;
    QString error;
    if (!ParseOptions(Args, options, error)) {
        WriteText(stderr, QStringLiteral("vzr40ctl: %1\n\n").arg(error) + UsageText());
        return ExitUsage;
    }
    // Help wins over everything after it and goes to standard output with success, while the usage
    // text for a missing or unknown command goes to standard error with ExitUsage.
    if (options.Help) {
        WriteText(stdout, UsageText());
        return ExitOk;
    }
    if (options.Command.isEmpty()) {
        WriteText(stderr, UsageText());
        return ExitUsage;
    }
    const TCommand *command = FindCommand(options.Command);
    if (!command) {
        WriteText(stderr, QStringLiteral("vzr40ctl: unknown command '%1'\n\n").arg(options.Command) + UsageText());
        return ExitUsage;
    }
    const int count = int(options.Args.size());
    // A negative MaxArgs means no upper bound: "probe x" has one argument against MaxArgs 0 and is
    // refused.
    if (count < command->MinArgs || (command->MaxArgs >= 0 && count > command->MaxArgs))
        return UsageError(command->Name, QStringLiteral("wrong arguments"));

    // The configuration is read only once the command and its argument count are accepted.
    LoadConfig();
    // Scripts read the messages: they stay in English whatever the
    // configured language.
    RestoreBuiltInTexts();
    TContext context;
    // --port overrides the configured serial or network port; the baud rate always comes from the
    // configuration, and the wait falls back to DefaultWaitSeconds.
    context.Port = options.Port ? *options.Port : ConfiguredLinkPort(ConfigPort, ConfigUseNetwork, ConfigNetAddress);
    context.Baud = ConfigBaud;
    context.WaitSeconds = options.WaitSeconds.value_or(DefaultWaitSeconds);
    context.Quiet = options.Quiet;
    return command->Run(context, options.Args);
}

} // namespace Cli
