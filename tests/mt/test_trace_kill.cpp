// A recording killed at random moments keeps every burst it reported as
// written, and every message it counts on reopening is whole.
#include "trace_test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tracetest;

namespace {

// The child: records bursts (now and then single messages) until killed and
// writes the number of messages written so far to `fd` after each.
[[noreturn]] void recordUntilKilled(const QString &path, int fd, unsigned seed)
{
    TraceFile file;
    if (!file.create(path) || !file.setStartTime(1700000000000))
        _exit(2);
    std::mt19937 rng(seed);
    quint64 m = 0;
    for (;;) {
        const bool buffered = rng() % 5 != 0;
        const unsigned burst = 1 + rng() % 400;
        if (buffered && !file.setBuffered(true))
            _exit(3);
        for (unsigned i = 0; i < burst; ++i, ++m) {
            if (!appendNumbered(file, m))
                _exit(4);
        }
        if (buffered && !file.setBuffered(false))
            _exit(5);
        if (write(fd, &m, sizeof m) != sizeof m)
            _exit(6);
    }
}

// The last count the child reported.
quint64 lastReported(int fd)
{
    quint64 last = 0;
    quint64 value = 0;
    while (read(fd, &value, sizeof value) == sizeof value)
        last = value;
    return last;
}

} // namespace

TEST(TraceKill, KilledRecordingKeepsWhatItReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 rng(20240601);
    constexpr int ROUNDS = 60;
    quint64 reportedInAll = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        const QString path = dir.filePath(QStringLiteral("rec%1.zortrc").arg(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            recordUntilKilled(path, fds[1], unsigned(round));
        }
        close(fds[1]);
        // Most rounds let the child get going (a sanitizer build starts
        // slowly) before the random wait; every eighth kills it at once.
        quint64 reported = 0;
        if (round % 8 != 7) {
            pollfd first{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&first, 1, 30000), 1);
            ASSERT_EQ(read(fds[0], &reported, sizeof reported), ssize_t(sizeof reported));
        }
        usleep(useconds_t(rng() % 30000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Killed by us, not ended by an error of its own.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        reported = qMax(reported, lastReported(fds[0]));
        close(fds[0]);
        reportedInAll += reported;

        TraceFile file;
        const bool opened = file.open(path);
        // Killed before its header was written, a recording may not open;
        // once it reported a burst it must.
        if (!opened) {
            EXPECT_EQ(reported, 0u);
            continue;
        }
        const quint64 count = file.messageCount();
        EXPECT_GE(count, reported);
        for (quint64 m = 0; m < count; ++m) {
            const QString error = checkNumbered(file, m);
            ASSERT_EQ(error, QString());
        }
        // The killed recording merges into a complete file.
        ASSERT_TRUE(file.close(true));
        ASSERT_TRUE(file.open(path));
        EXPECT_EQ(file.messageCount(), count);
        if (count > 0) {
            EXPECT_EQ(checkNumbered(file, count - 1), QString());
        }
        file.close(false);
        QFile::remove(path);
    }
    // The rounds must have recorded something, or they tested nothing.
    EXPECT_GT(reportedInAll, 0u);
}
