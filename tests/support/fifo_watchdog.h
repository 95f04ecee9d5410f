#pragma once

// Named pipes (and a socket) in place of the files a program opens, a
// child that swaps a pipe and a plain file at a path, and a watchdog that
// turns an opening which waits on a pipe into a failed test instead of a
// hung one.
//
//     QVERIFY(zor::test::makeFifo(path));
//     zor::test::FifoWatchdog watchdog({path});
//     window.open(path);                 // must be refused at once
//     watchdog.stop();
//     QVERIFY(!watchdog.fired());
//
// QtCore and POSIX only: GUI tests have it in zor_test_support, plain tests
// link zor_test_fifo.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zor::test {

// Makes a named pipe at path (mode 0600); false when it cannot.
bool makeFifo(const QString &path);
// Whether a named pipe stands at path (a link to one counts).
bool isFifo(const QString &path);

// Binds a Unix socket to path and keeps it bound while the object lives.
class SocketNode
{
public:
    explicit SocketNode(const QString &path);
    ~SocketNode();
    SocketNode(const SocketNode &) = delete;
    SocketNode &operator=(const SocketNode &) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A child process that swaps, as fast as it can, a plain file at path and a
// named pipe at spare (both made here), each swap one rename that exchanges
// the two: neither name is ever missing, and the pipe always has a name a
// watchdog can open.  While path is missing (a hold that ended removed its
// lock file) it waits for a new one there.  Killed when the object goes.
// Only system calls run in the child, so it may be made from a process with
// threads.  A pause between swaps lets a program that looks at path more
// than once between them find the same node each time more often.
class PipeSwapper
{
public:
    PipeSwapper(const QString &path, const QString &spare,
                std::chrono::microseconds pause = std::chrono::microseconds(0));
    ~PipeSwapper();
    PipeSwapper(const PipeSwapper &) = delete;
    PipeSwapper &operator=(const PipeSwapper &) = delete;

    // Whether it runs and has been seen to put both at path.
    bool ok() const { return ok_; }
    void stop();

private:
    pid_t pid_ = -1;
    bool ok_ = false;
};

// How long a test goes on opening a path a PipeSwapper swaps: for `least`,
// and past it until an opening has met the pipe, never past `most`.
// Bounded by time rather than by count, a test of many openings runs fewer
// of them in a slow build (the sanitizers') instead of running out of its
// function's time.
class SwapRounds
{
public:
    SwapRounds(std::chrono::milliseconds least, std::chrono::milliseconds most)
        : least_(start_ + least), most_(start_ + most)
    {}
    bool more(bool pipeMet) const
    {
        const auto now = std::chrono::steady_clock::now();
        return now < most_ && (now < least_ || !pipeMet);
    }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    const std::chrono::steady_clock::time_point least_;
    const std::chrono::steady_clock::time_point most_;
};

// While it lives, a thread of its own waits `patience`, and again from
// each progressed(): a test of many openings calls it after each, so that a
// slow build or a busy machine, where every opening takes longer, is told
// from an opening that waits on a pipe.  Stopped before the patience ran
// out, it does nothing.  Otherwise it marks itself fired and, every 50 ms
// until stopped, opens each pipe at both ends and closes it again: an
// opening that waits for the other end then returns (a write after it
// fails, SIGPIPE being ignored from the constructor on; a read sees the end
// of the file), so the test goes on and fails on fired().
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QStringList &pipes,
                          std::chrono::milliseconds patience = std::chrono::milliseconds(60000));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // An opening has ended: the patience starts again.
    void progressed();
    void stop();
    bool fired() const { return fired_.load(); }

private:
    void run(std::chrono::milliseconds patience);

    QStringList pipes_;
    // Guards stopping_ and progress_; the thread waits on wake_.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    unsigned long progress_ = 0; // openings ended
    std::atomic<bool> fired_{false};
    // Owns nothing but its timing and the short-lived pipe descriptors.
    std::thread thread_;
};

} // namespace zor::test
