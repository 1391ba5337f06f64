#include "cli/cli.h"
#include "cli/session.h"
#include "common/save_file.h"
#include "l10n/language_str.h"
#include "workspace/card_ops.h"

namespace Cli {

// Upload: everything the door station holds, saved as a device file. The
// file is written only once all of it was read, and atomically.
int RunUpload(const TContext &Context, const QStringList &Args)
{
    TCommandArgs args;
    QString error;
    if (!ParseCommandArgs(Args, {{QStringLiteral("-o"), true}}, args, error))
        return UsageError(QStringLiteral("upload"), error);
    if (!args.Positional.isEmpty())
        return UsageError(QStringLiteral("upload"), QStringLiteral("unexpected argument '%1'").arg(args.Positional.first()));
    const QString fileName = args.Value(QStringLiteral("-o"));
    if (fileName.isEmpty())
        return UsageError(QStringLiteral("upload"), QStringLiteral("-o FILE.ddx is needed"));

    TCliSession session(Context);
    return session.Run([&] {
        CheckSaveTarget(fileName);
        session.Connect();
        TDeviceWorkspace &workspace = session.Workspace();
        {
            const TDeviceOperation operation(workspace.Context());
            const TProgressScope progress(workspace.Prompts());
            workspace.ReadAllFromDevice();
        }
        workspace.SaveDeviceFile(fileName);
    });
}

namespace {

enum class TGroup { Params, Advanced, Tags, RoomTable };

bool ParseGroup(const QString &Text, TGroup &Group)
{
    static const QList<QPair<QString, TGroup>> groups {
        {QStringLiteral("params"), TGroup::Params},
        {QStringLiteral("advanced"), TGroup::Advanced},
        {QStringLiteral("tags"), TGroup::Tags},
        {QStringLiteral("roomtable"), TGroup::RoomTable},
    };
    for (const auto &g : groups) {
        if (g.first == Text) {
            Group = g.second;
            return true;
        }
    }
    return false;
}

} // namespace

// Download: one group of a device file, exactly as the page's button sends
// it, and nothing else.
int RunDownload(const TContext &Context, const QStringList &Args)
{
    TCommandArgs args;
    QString error;
    if (!ParseCommandArgs(Args, {}, args, error))
        return UsageError(QStringLiteral("download"), error);
    if (args.Positional.size() != 2)
        return UsageError(QStringLiteral("download"), QStringLiteral("a group and a device file are needed"));
    TGroup group;
    if (!ParseGroup(args.Positional.at(0), group))
        return UsageError(QStringLiteral("download"),
                          QStringLiteral("unknown group '%1': params, advanced, tags or roomtable").arg(args.Positional.at(0)));
    const QString fileName = args.Positional.at(1);

    TCliSession session(Context);
    return session.Run([&] {
        TDeviceWorkspace &workspace = session.Workspace();
        // A file that does not open costs no exchange.
        workspace.OpenDeviceFile(fileName);
        session.Connect();
        switch (group) {
        case TGroup::Params: {
            {
                const TDeviceOperation operation(workspace.Context());
                workspace.ParamPage().WriteParams();
            }
            session.Prompts().ShowInfo(Txt::APP_DownloadSucc);
            break;
        }
        case TGroup::Advanced:
            // The file does not carry the unlock codes, the input mode and
            // the room table mode: they keep the door station's values.
            workspace.AdvParamPage().DownloadAdvParams(TAdvDocument::DeviceFileOnly);
            break;
        case TGroup::Tags: {
            {
                const TDeviceOperation operation(workspace.Context());
                workspace.InfoPage().WriteTags();
            }
            session.Prompts().ShowInfo(Txt::APP_DownloadSucc);
            break;
        }
        case TGroup::RoomTable:
            session.Prompts().SetStatusText(Txt::APP_Downloading);
            workspace.RoomTablePage().Btn_DownloadRoomTableClick();
            break;
        }
    });
}

} // namespace Cli
