#pragma once

// Root's thread passing file permissions as an operator does.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zor::test {

// While it lives, the thread that made it (make it on the one that opens the
// files) passes file permissions only as an operator does: root gives up its
// rights to pass them, which it takes back at the end.  Elsewhere there are
// none to give up.
class WithoutFileRights
{
public:
    WithoutFileRights()
    {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct data[2] = {saved_[0], saved_[1]};
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = changed_ = ::syscall(SYS_capset, &header_, data) == 0;
    }
    ~WithoutFileRights()
    {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
    bool changed_ = false;
};

} // namespace zor::test
