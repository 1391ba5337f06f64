#pragma once

// What the file fuzz targets share: the input written as a file's content to
// a folder of the target's own, loaded through the program's own loader as
// a user's file would be.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace FuzzFile {

// A folder made once per process, removed at its end, ending with "/".
inline const QString &Folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid()) {
            std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
            std::abort();
        }
        return dir.path() + QLatin1Char('/');
    }();
    return path;
}

// Replaces the file Name of the folder with the bytes; its full name.
inline QString Write(const char *Name, const std::uint8_t *Data, std::size_t Size)
{
    const QString path = Folder() + QLatin1String(Name);
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file || (Size > 0 && std::fwrite(Data, 1, Size, file) != Size) || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// A broken invariant traps, so libFuzzer reports it like a crash.
inline void Check(bool Holds)
{
    if (!Holds)
        __builtin_trap();
}

} // namespace FuzzFile
