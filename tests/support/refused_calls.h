#pragma once

// System calls refused to a process, as a file system or kernel that lacks
// what they ask for refuses them: a seccomp filter answers them with an error
// number instead of running them.

#include <cerrno>
#include <cstddef>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace zor::test {

// From now on the filter judges every system call of this thread, of the
// threads it starts and of its children; irreversible, so for a child process
// or a program of its own.  False where no such filter can be set.
template<std::size_t N>
bool installCallFilter(sock_filter (&filter)[N])
{
    sock_fprog program{static_cast<unsigned short>(N), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// From now on every call numbered nr fails with error (as installCallFilter).
inline bool refuseCall(long nr, int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(nr), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return installCallFilter(filter);
}

} // namespace zor::test
