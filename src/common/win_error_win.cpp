/*
 * Turns a Windows error code into the system's message, trimmed and without closing full stops, or
 * into "error N".
 */
#include "common/win_error.h"

#include <windows.h>

QString WindowsErrorText(unsigned long Code)
{
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, Code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message = n && text ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text)
        ::LocalFree(text);
    // Every closing full stop is removed so the text can sit inside CannotReadMessage's own
    // sentence.
    while (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return message.isEmpty() ? QStringLiteral("error %1").arg(Code) : message;
}
