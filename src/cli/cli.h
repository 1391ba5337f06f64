#pragma once

#include <cstdio>
#include <functional>
#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "workspace/link_session.h"

// vzr40ctl [--port N] [--wait S] [--quiet] COMMAND [ARGS...]
namespace Cli {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr double DefaultWaitSeconds = 5;
constexpr double MaxWaitSeconds = 3600;

struct TOptions {
    std::optional<TLinkPort> Port;   // --port; else the configured port
    std::optional<double> WaitSeconds;
    bool Quiet = false;
    bool Help = false;
    QString Command;
    QStringList Args;
};

// The options shared by every command, up to the command's name. False with
// Error for a usage error.
bool ParseOptions(const QStringList &Args, TOptions &Options, QString &Error);

// What a command runs with.
struct TContext {
    TLinkPort Port;
    int Baud = 9615;
    // How long to wait for the door station to answer.
    double WaitSeconds = DefaultWaitSeconds;
    // No progress lines and no success messages; errors still go out.
    bool Quiet = false;
};

struct TCommand {
    QString Name;
    QString Synopsis;   // "monitor"
    QString Summary;    // one line for the usage text
    int MinArgs = 0;
    int MaxArgs = 0;    // -1: any number; the command checks them itself
    std::function<int(const TContext &, const QStringList &)> Run;
    // Its -o may name a PDF report, which is drawn with Qt GUI.
    bool MayWritePdf = false;
};

inline constexpr bool MayWritePdf = true;

const QList<TCommand> &Commands();
const TCommand *FindCommand(const QString &Name);
QString UsageText();

// Parses, finds the command, checks its argument count and runs it.
int Main(const QStringList &Args);

// One line, UTF-8, flushed at once.
void PrintLine(std::FILE *Stream, const QString &Line);
// "vzr40ctl: MESSAGE" and the command's synopsis on standard error; returns
// ExitUsage.
int UsageError(const QString &CommandName, const QString &Message);

// The arguments after a command's name: options (each at most once, a value
// either as the next argument or after "="), and the rest in order. "--"
// ends the options.
struct TArgInfo {
    QString Name;         // "-o", "--seconds", "--yes"
    bool TakesValue = false;
};
struct TCommandArgs {
    QStringList Positional;
    QMap<QString, QString> Options;   // option name -> value ("" for a flag)
    bool Has(const QString &Name) const { return Options.contains(Name); }
    QString Value(const QString &Name) const { return Options.value(Name); }
};
bool ParseCommandArgs(const QStringList &Args, const QList<TArgInfo> &Known, TCommandArgs &Out,
                      QString &Error);

// "5" or "1-8", each address 1 to 32; a range may run backwards (no address).
bool ParseAddressRange(const QString &Text, int &From, int &To);

// A file that -o names is a PDF report when its name ends in ".pdf" (in
// any case); any other name gets the TAB-separated text export.
bool IsPdfFile(const QString &FileName);
// The command line (without the program's name) has a command that may
// write a PDF report (TCommand::MayWritePdf) name one with -o: it needs a
// QGuiApplication. Options that do not parse need none: their usage error
// comes first.
bool WritesPdf(const QStringList &Args);

int RunMonitor(const TContext &Context, const QStringList &Args);
int RunProbe(const TContext &Context, const QStringList &Args);
int RunUpload(const TContext &Context, const QStringList &Args);
int RunDownload(const TContext &Context, const QStringList &Args);
int RunCards(const TContext &Context, const QStringList &Args);
int RunCheck(const TContext &Context, const QStringList &Args);
int RunTrace(const TContext &Context, const QStringList &Args);

} // namespace Cli
