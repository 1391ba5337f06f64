/*
 * Console version of the prompts for tools without a user. Every message goes out as one line in
 * the local 8-bit encoding on standard error, and each question gets the negative answer. Progress
 * is printed only when ShowProgress is set. ShowErrorAbort, shared by all implementations, shows
 * the error and then throws ESilentAbort.
 */
#include "common/prompts.h"

#include <cstdio>

#include "common/errors.h"

namespace {

void PrintLine(const QString &text)
{
    // Each line is flushed as soon as it is written, so messages appear in the order they were
    // made.
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
}

void TPrompts::ShowErrorAbort(const QString &Msg)
{
    ShowError(Msg);
    throw ESilentAbort();
}

void SilentAbort()
{
    throw ESilentAbort();
}

void TConsolePrompts::ShowError(const QString &Msg) { PrintLine(QStringLiteral("error: ") + Msg); }
void TConsolePrompts::ShowInfo(const QString &Msg) { PrintLine(Msg); }

bool TConsolePrompts::ConfirmYesNo(const QString &Msg)
{
    // The automatic answer is printed with the question, so a log shows which way it went.
    PrintLine(Msg + QStringLiteral(" -> no"));
    return false;
}

TConfirmResult TConsolePrompts::ConfirmYesNoCancel(const QString &Msg)
{
    PrintLine(Msg + QStringLiteral(" -> cancel"));
    return TConfirmResult::Cancel;
}

void TConsolePrompts::SetProgressMax(int Max)
{
    FMax = Max;
}

void TConsolePrompts::StepProgress(int N)
{
    // N < 0 advances by one: a position of 3 with N = -1 becomes 4.
    FPos = N >= 0 ? N : FPos + 1;
    if (ShowProgress)
        PrintLine(QStringLiteral("progress %1/%2").arg(FPos).arg(FMax));
}

void TConsolePrompts::SetStatusText(const QString &Text)
{
    // Empty status texts are skipped, even with ShowProgress set.
    if (ShowProgress && !Text.isEmpty())
        PrintLine(Text);
}

void TConsolePrompts::HideProgress() {}
