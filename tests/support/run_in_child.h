#pragma once

// A test step that changes what the whole process may do (privileges, the
// file size limit) runs in a child process of its own.

#include <functional>

#include <QByteArray>

#include <sys/wait.h>
#include <unistd.h>

// Runs Body in a forked child and returns what it reported, with a note
// when the child did not end normally.
inline QByteArray RunInChild(const std::function<QByteArray()> &Body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray out = Body();
        const ssize_t written = ::write(fds[1], out.constData(), size_t(out.size()));
        _exit(written == out.size() ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "\nchild ended abnormally";
    return out;
}
