#pragma once

// A case that changes its process for good (a seccomp filter, a mount
// namespace of its own) runs in a child of the test: the child does the
// work and writes a report, which the test compares.

#include <QByteArray>

#include <functional>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zor::test {

// Writes all of bytes to the descriptor; false when a write fails.
inline bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Runs body in a child and gives back what it wrote to its report; the
// child ends when body returns, without running this process's exit
// handlers.  A child of a Qt program may run its event loop (boxes, dialogs)
// where no other thread is running at the fork.
inline QByteArray reportOfChild(const std::function<QByteArray()> &body)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return "failed: pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        writeAll(channel[1], body());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.append(buffer, int(n));
    }
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return "failed: the child was not waited for";
    // A child that died (a crash, a sanitizer's stop) leaves a report cut
    // short or empty, which would read as a case that showed nothing.
    if (WIFSIGNALED(status))
        return "failed: the child ended by signal " + QByteArray::number(WTERMSIG(status)) + " after: " + report;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "failed: the child ended with status " + QByteArray::number(WEXITSTATUS(status)) + " after: " + report;
    return report;
}

} // namespace zor::test
