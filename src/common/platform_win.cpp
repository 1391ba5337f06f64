/*
 * Windows side of the platform functions. The executable's path comes from the module file name,
 * resolved where possible. Settings live under %APPDATA%. Portability depends only on the marker
 * file, and the running mark is a named mutex that lives as long as the process.
 */
#include "common/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <windows.h>


QString ExecutableFilePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small, GetModuleFileNameW truncates and returns the buffer's
        // size, so n equal to the size means retry: 260 units become 520, then 1040.
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return QString();
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // The unresolved path is returned when canonicalFilePath cannot resolve it and gives empty.
    const QString path = QDir::fromNativeSeparators(QString::fromStdWString(buffer));
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

qsizetype FileNameLength(const QString &Name)
{
    // QString counts UTF-16 units, so a character outside the Basic Multilingual Plane counts 2.
    return Name.size();
}

bool ProgramFolderIsPortable(const QString &Folder)
{
    // isFile makes a folder named like the marker count as not portable.
    return QFileInfo(QDir(Folder).filePath(QLatin1String(PortableMarkerName))).isFile();
}

void MarkProgramRunning()
{
    // Held until the process ends; a second copy opens the same one.
    static const HANDLE running = ::CreateMutexW(nullptr, FALSE, L"VZR40Config.Running");
    (void)running;
}

QString UserLocaleName()
{
    // name() gives the language_TERRITORY form, such as "de_DE".
    return QLocale::system().name();
}

QString UserSettingsBase()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        // The roaming application data folder, without this program's part.
        base = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1String("/AppData/Roaming");
    }
    // Backslashes become "/" before trimming, so "C:\Users\a\AppData\Roaming\" also loses its
    // final separator.
    base = QDir::fromNativeSeparators(base);
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
