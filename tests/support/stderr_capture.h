#pragma once

#include <cstdio>

#include <QByteArray>
#include <QTemporaryFile>

#include <unistd.h>

// Collects what is written to standard error while it lives.
class TStderrCapture {
public:
    TStderrCapture()
    {
        FFile.open();
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        ::dup2(FFile.handle(), STDERR_FILENO);
    }
    ~TStderrCapture() { Restore(); }

    // What was written, once capturing has stopped.
    QByteArray Text()
    {
        Restore();
        FFile.seek(0);
        return FFile.readAll();
    }

private:
    void Restore()
    {
        if (FSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(FSaved, STDERR_FILENO);
        ::close(FSaved);
        FSaved = -1;
    }
    QTemporaryFile FFile;
    int FSaved = -1;
};
