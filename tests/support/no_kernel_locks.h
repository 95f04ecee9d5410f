#pragma once

// A process whose file system keeps no locks of the kernel (flock fails with
// ENOLCK), as on a network file system without them, while other processes
// take them on the same files.

#include "refused_calls.h"

#include <cerrno>

#include <sys/syscall.h>

namespace zor::test {

// From now on every flock of this thread, of the threads it starts and of
// its children fails with ENOLCK; irreversible, so for a child process or a
// program of its own.  False where no such filter can be set.
inline bool refuseKernelLocks()
{
    return refuseCall(__NR_flock, ENOLCK);
}

} // namespace zor::test
