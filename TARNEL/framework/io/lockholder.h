#pragma once

// Whether a lock file whose kernel's lock cannot be taken names the process
// that holds it: where the kernel keeps no locks for this process, the lines
// and what the system says of the process they name are all there is to
// tell by.

#include "lockfilereading.h"

#include <sys/types.h>

namespace qvo::io {

// Whether lines (read from the lock file whose inode number is lockInode)
// name its holder: a process on this machine, not this one, that is alive and
// no zombie, runs the program the lines name, and holds the kernel's lock of
// that very file as the system lists them (/proc/locks).  Any other lock (one
// whose holder was killed, or whose process number another program has since)
// is a leftover, whoever else runs under that number.  Where the system tells
// nothing more of a live process (no /proc, or one hidden from this user), it
// counts as the holder.
bool namesLiveHolder(const LockText &lines, ino_t lockInode);

} // namespace qvo::io
