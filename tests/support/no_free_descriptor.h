#pragma once

// A full descriptor table for the process, as a long-running program may
// meet it.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zor::test {

// While it lives, this process may open no more files: its descriptor limit
// is its lowest free descriptor.
class NoFreeDescriptor
{
public:
    NoFreeDescriptor()
    {
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest < 0 || ::getrlimit(RLIMIT_NOFILE, &saved_) != 0)
            return;
        ::close(lowest);
        rlimit lowered = saved_;
        lowered.rlim_cur = rlim_t(lowest);
        ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~NoFreeDescriptor()
    {
        if (ok_)
            ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoFreeDescriptor(const NoFreeDescriptor &) = delete;
    NoFreeDescriptor &operator=(const NoFreeDescriptor &) = delete;

    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

} // namespace zor::test
