/*
 * Implements the command-line prompts: every message and progress line goes to standard error.
 * Quiet mode drops info and progress lines but keeps errors and details. Any question is answered
 * with a fixed refusal and echoed with that answer. SetStatusText, StepProgress and ProgressLine
 * share the position, maximum and last percent, so a new status text always gets its first line
 * shown.
 */
#include "cli/cli_prompts.h"

#include "cli/cli.h"

namespace Cli {

void TCliPrompts::ShowError(const QString &Msg)
{
    PrintLine(stderr, QStringLiteral("error: ") + Msg);
}

void TCliPrompts::ShowDetail(const QString &Msg)
{
    PrintLine(stderr, Msg);
}

void TCliPrompts::ShowInfo(const QString &Msg)
{
    if (!FQuiet)
        PrintLine(stderr, Msg);
}

bool TCliPrompts::ConfirmYesNo(const QString &Msg)
{
    PrintLine(stderr, Msg + QStringLiteral(" -> no"));
    return false;
}

TConfirmResult TCliPrompts::ConfirmYesNoCancel(const QString &Msg)
{
    PrintLine(stderr, Msg + QStringLiteral(" -> cancel"));
    return TConfirmResult::Cancel;
}

void TCliPrompts::SetProgressMax(int Max)
{
    FMax = Max;
    FLastPercent = -1;
}

QString TCliPrompts::ProgressLine(int Position)
{
    FPos = Position;
    if (FMax <= 0 || FPos <= 0)
        return QString();
    // The position is clamped to 0..Max and multiplied in 64 bits. With Max 1000, positions 1 to 9
    // are all 0 percent, so only position 1 prints and position 10 prints next; the final position
    // always prints.
    const int percent = int(qint64(qBound(0, FPos, FMax)) * 100 / FMax);
    if (FStatusShown && percent == FLastPercent && FPos != FMax)
        return QString();
    FLastPercent = percent;
    FStatusShown = true;
    const QString counts = QStringLiteral("%1/%2").arg(FPos).arg(FMax);
    return FStatus.isEmpty() ? counts : FStatus + QLatin1Char(' ') + counts;
}

void TCliPrompts::StepProgress(int N)
{
    // A negative N steps one past the last position given.
    const QString line = ProgressLine(N >= 0 ? N : FPos + 1);
    if (!FQuiet && !line.isEmpty())
        PrintLine(stderr, line);
}

void TCliPrompts::SetStatusText(const QString &Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty() || text == FStatus)
        return;
    FStatus = text;
    FStatusShown = false;
}

void TCliPrompts::HideProgress()
{
    FMax = 0;
    FPos = 0;
    FLastPercent = -1;
}

} // namespace Cli
