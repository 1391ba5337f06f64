#include "cli/console.h"

#include <algorithm>

#include <io.h>
#include <windows.h>

namespace Cli {

bool WriteText(std::FILE *Stream, const QString &Text)
{
    // What the C library holds goes first, in its order.
    std::fflush(Stream);
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(Stream)));
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode)) {
        const wchar_t *p = reinterpret_cast<const wchar_t *>(Text.utf16());
        qsizetype left = Text.size();
        while (left > 0) {
            // Old consoles fail a large write as a whole.
            const DWORD chunk = DWORD(std::min<qsizetype>(left, 8192));
            DWORD n = 0;
            if (!::WriteConsoleW(h, p, chunk, &n, nullptr) || n == 0)
                return false;
            p += n;
            left -= n;
        }
        return true;
    }
    const QByteArray bytes = Text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), Stream);
    return std::fflush(Stream) == 0 && written == size_t(bytes.size());
}

void UseReportPlatform()
{
}

} // namespace Cli
