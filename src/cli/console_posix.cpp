/*
 * Writes the text as UTF-8 and flushes it, failing if either step fails; reports are drawn on Qt's
 * offscreen platform.
 */
#include "cli/console.h"

namespace Cli {

bool WriteText(std::FILE *Stream, const QString &Text)
{
    const QByteArray bytes = Text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), Stream);
    return std::fflush(Stream) == 0 && written == size_t(bytes.size());
}

void UseReportPlatform()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace Cli
