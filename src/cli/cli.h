#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

// vzr40ctl [--port N] COMMAND [ARGS...]
namespace Cli {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

struct TOptions {
    std::optional<int> Port;   // --port; else the configured port
    bool Help = false;
    QString Command;
    QStringList Args;
};

// The options shared by every command, up to the command's name. False with
// Error for a usage error.
bool ParseOptions(const QStringList &Args, TOptions &Options, QString &Error);

// What a command runs with.
struct TContext {
    int Port = 1;
    int Baud = 9615;
};

struct TCommand {
    QString Name;
    QString Synopsis;   // "monitor"
    QString Summary;    // one line for the usage text
    int MinArgs = 0;
    int MaxArgs = 0;    // -1: any number
    std::function<int(const TContext &, const QStringList &)> Run;
};

const QList<TCommand> &Commands();
const TCommand *FindCommand(const QString &Name);
QString UsageText();

// Parses, finds the command, checks its argument count and runs it.
int Main(const QStringList &Args);

int RunMonitor(const TContext &Context, const QStringList &Args);

} // namespace Cli
