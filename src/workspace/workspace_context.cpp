/*
 * Shared steps for the workspace's device operations. Read steps end the operation with the
 * upload-failure prompt, and write steps end it with the download-failure prompt. Text is checked
 * against the ANSI code page before it is sent. TUnbrokenWrite reports a list write's begin,
 * running total and end to the listener the context hands out.
 */
#include "workspace/workspace_context.h"

#include "common/ansi_text.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"

QString CodePageError(const QString &Field, const QString &Text)
{
    const QString missing = CharsNotInCodePage(Text);
    if (missing.isEmpty())
        return QString();
    // The arguments fill the message in this order: the field, the text, the Windows code page of
    // the ANSI code page, then the characters it lacks.
    return Txt::APP_TextNotInCodePage.arg(Field, Text, QString::number(WindowsCodePage(AnsiCodePage())), missing);
}

void ReadFailed(TWorkspaceContext &Context)
{
    Context.Prompts.ShowErrorAbort(Txt::APP_UploadFail);
}

std::unique_ptr<TDeviceCmd_36_R> ReadTextOrAbort(TWorkspaceContext &Context, std::uint8_t FrameType,
                                                 std::uint8_t Addr)
{
    TDeviceCmd_36_S cmd;
    cmd.SetFrameType(FrameType);
    cmd.SetNameListAddr(Addr);
    return ReadOrAbort<TDeviceCmd_36_R>(Context, cmd);
}

void WriteOrAbort(TWorkspaceContext &Context, TBaseDeviceCmd &Cmd, int TimeOut)
{
    if (TimeOut > 0)
        Cmd.SetTimeOutLen(TimeOut);
    if (!ExecuteNoReply(Context.Link, Cmd))
        Context.Prompts.ShowErrorAbort(Txt::APP_DownloadFail);
}

TUnbrokenWrite::TUnbrokenWrite(TWorkspaceContext &Context, const QString &What, int Total)
    : FListener(Context.UnbrokenWriteListener())
{
    FListener.UnbrokenWriteBegun(What, Total);
}

TUnbrokenWrite::~TUnbrokenWrite()
{
    FListener.UnbrokenWriteEnded();
}

void TUnbrokenWrite::Add(int Items)
{
    // FWritten is a running total, so the listener always gets the count since the scope began,
    // not the size of this batch.
    FWritten += Items;
    FListener.UnbrokenWriteProgress(FWritten);
}
