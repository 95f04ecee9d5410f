/*
 * Makes pipes and socket nodes, swaps a pipe with a regular file from a forked process, and frees
 * openings that hang on a pipe. The swapper's constructor waits until it has seen both kinds under
 * the first name, or gives up. The watchdog's thread shares a progress count and a stop flag with
 * its callers under one mutex; when patience passes without progressed(), it opens the pipes again
 * and again until stop().
 */
#include "fifo_watchdog.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zor::test {

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Follows symbolic links, so a link to a pipe counts as one.
bool isFifo(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

SocketNode::SocketNode(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name as long as sun_path would leave no room for the closing zero, which the zeroed
    // address supplies.
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0
        && (::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd_, 1) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

SocketNode::~SocketNode()
{
    if (fd_ >= 0)
        ::close(fd_);
}

PipeSwapper::PipeSwapper(const QString &path, const QString &spare, std::chrono::microseconds pause)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray pipe = QFile::encodeName(spare);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ::close(fd);
    if (::mkfifo(pipe.constData(), 0600) != 0)
        return;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before prctl took effect, and then no signal would come; a
        // changed parent id shows that.
        if (::getppid() != parent)
            ::_exit(1);
        // Split into seconds and nanoseconds: a pause of 1500000 microseconds gives 1 and
        // 500000000.
        const timespec rest{time_t(pause.count() / 1000000), long(pause.count() % 1000000) * 1000};
        for (;;) {
            // The exchange is atomic, so neither name is missing in between. ENOENT is tolerated
            // and tried again, as others may remove or replace a name meanwhile.
            if (::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE) != 0
                && errno != ENOENT)
                ::_exit(2);
            if (pause.count() > 0)
                ::nanosleep(&rest, nullptr);
        }
    }
    if (pid_ < 0)
        return;
    bool sawPipe = false;
    bool sawFile = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(sawPipe && sawFile) && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A swapper that ended early has been reaped by this call, so its id is dropped and stop()
        // won't signal it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        struct stat st;
        if (::lstat(file.constData(), &st) == 0) {
            sawPipe = sawPipe || S_ISFIFO(st.st_mode);
            sawFile = sawFile || S_ISREG(st.st_mode);
        }
    }
    ok_ = sawPipe && sawFile;
}

PipeSwapper::~PipeSwapper()
{
    stop();
}

void PipeSwapper::stop()
{
    // Makes a second call harmless, and keeps kill() from getting -1, which would signal every
    // process it may reach.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

FifoWatchdog::FifoWatchdog(const QStringList &pipes, std::chrono::milliseconds patience) : pipes_(pipes)
{
    // Process-wide: a writer released by the watchdog may find no reader left, and its write must
    // then fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    thread_ = std::thread([this, patience] { run(patience); });
}

FifoWatchdog::~FifoWatchdog()
{
    stop();
}

void FifoWatchdog::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void FifoWatchdog::progressed()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++progress_;
    }
    wake_.notify_all();
}

void FifoWatchdog::run(std::chrono::milliseconds patience)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const unsigned long seen = progress_;
        // False only when patience ran out with neither a stop nor new progress; each progressed()
        // starts a fresh wait.
        if (!wake_.wait_for(lock, patience, [this, seen] { return stopping_ || progress_ != seen; }))
            break;
        if (stopping_)
            return;
    }
    fired_ = true;
    // Repeated every 50 ms, since a thread freed from one opening may block on the next.
    do {
        for (const QString &pipe : pipes_) {
            // Both ends at once: neither this opening nor a waiting one blocks.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    } while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; }));
}

} // namespace zor::test
