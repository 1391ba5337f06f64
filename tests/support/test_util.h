#pragma once

// Helpers for any test or benchmark, header-only: a target needs only the
// include path of tests/ (see tests/support/CMakeLists.txt).

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QThread>

#include "common/tick.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

// Named pipes and folder permissions are Linux's: Windows has no pipe at a
// path, and a folder's read-only mark does not keep anyone out.
#ifdef Q_OS_WIN
constexpr bool HasNamedPipes = false;
#else
constexpr bool HasNamedPipes = true;
#endif

// How file names compare: Windows finds "language.rus" as "Language.RUS"
// and names it as asked.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#endif

// A named pipe at Path; false where there are none.
inline bool MakeNamedPipe(const QString &Path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(Path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(Path).constData(), 0644) == 0;
#endif
}

// A folder made read-only keeps this process from writing into it (not so
// for root, nor on Windows).
inline bool ReadOnlyFoldersHold()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() != 0;
#endif
}

// Waits, sleeping PollMs between tries, until Cond holds or TimeoutMs passed.
inline bool WaitUntil(const std::function<bool()> &Cond, int TimeoutMs, int PollMs = 5)
{
    const std::uint32_t start = GetTickCount32();
    while (!Cond()) {
        if (TickDiff(start) > std::uint32_t(TimeoutMs))
            return false;
        QThread::msleep(PollMs);
    }
    return true;
}

// The whole file; empty when it cannot be read.
inline QByteArray ReadBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

// The lines of an exported file without their CR LF; empty when a line
// ends otherwise or the last one has no end.
inline QList<QByteArray> CrLfLines(const QByteArray &Bytes)
{
    if (!Bytes.endsWith("\r\n"))
        return {};
    QList<QByteArray> lines = Bytes.split('\n');
    lines.removeLast();
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
    }
    return lines;
}

// Environment variables as they were when saved, put back by Restore; one
// that was empty or unset then comes back unset.
class TSavedEnv {
public:
    template <class TNames>
    void Save(const TNames &Names)
    {
        for (const char *name : Names)
            FValues.insert(name, qgetenv(name));
    }
    void Restore() const
    {
        for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) {
            if (it.value().isEmpty())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

private:
    QHash<QByteArray, QByteArray> FValues;
};
