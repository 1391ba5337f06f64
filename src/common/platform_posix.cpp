/*
 * Linux side of the platform functions: each answers from /proc, the file system or the
 * environment at the time of the call, with no state kept between calls.
 */
#include "common/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QString ExecutableFilePath()
{
    // Resolving the /proc link gives the real file; canonicalFilePath returns empty when it cannot
    // be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

qsizetype FileNameLength(const QString &Name)
{
    // encodeName gives the bytes the file system stores, so "é" counts 2 and "a" counts 1.
    return QFile::encodeName(Name).size();
}

bool ProgramFolderIsPortable(const QString &Folder)
{
    // Only the right to write is asked of the system; zero from access means granted.
    return ::access(QFile::encodeName(Folder).constData(), W_OK) == 0;
}

void MarkProgramRunning()
{
}

QString UserLocaleName()
{
    return QString();
}

QString UserSettingsBase()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an empty one; trailing slashes then come off, so
    // "/home/a/.config//" becomes "/home/a/.config", while "/" alone stays.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
