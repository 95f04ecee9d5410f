#include "fifo_watchdog.h"

#include <QFile>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zor::test {

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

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

FifoWatchdog::FifoWatchdog(const QStringList &pipes, std::chrono::milliseconds patience) : pipes_(pipes)
{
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

void FifoWatchdog::run(std::chrono::milliseconds patience)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, patience, [this] { return stopping_; }))
        return;
    fired_ = true;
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
