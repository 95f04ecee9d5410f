#pragma once

// What the kernel says of this process: a figure of its /proc files (the
// memory lines of status in kB, the bytes of io), and its peak memory
// started afresh (under a sanitizer, the allocator's).  What a test asks of a program's reading and memory, in
// place of how long it took: a loaded machine stretches any time.
// Header only: plain tests take it through zor_test_headers or zor_test_fifo.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstring>

extern "C" {
// Defined by the sanitizers' runtimes; without one linked in, a weak
// reference is null.
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, std::size_t),
                                              void (*)(const volatile void *)) __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void *) __attribute__((weak));
}

namespace zor::test {

// The number after key ("VmHWM:", "rchar:") in one of this process's /proc
// files ("/proc/self/status", "/proc/self/io"); -1 when it cannot be read
// (a kernel that does not count a process's reads has no io).
inline qint64 procFigure(const char *file, const char *key)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n'))
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 value = line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? value : -1;
        }
    return -1;
}

// A memory line of /proc/self/status ("VmRSS:", "VmHWM:"), in kB.
inline qint64 statusKb(const char *key)
{
    return procFigure("/proc/self/status", key);
}

// What the process has read from files and pipes so far (rchar), in bytes.
inline qint64 bytesRead()
{
    return procFigure("/proc/self/io", "rchar:");
}

// Starts the peak memory (VmHWM) afresh from what the process has now;
// false when it cannot, and the peak is then no measure of what came after.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5", 1) == 1;
}

// Under a sanitizer the resident memory is no measure of a program's own:
// the shadow memory grows with every byte the program touches, a read
// buffer's too.  There the runtime's allocator says what the program holds:
// hooks count every allocation and free, and the peak of their sum is the
// measure.  The hooks can be installed but never removed; they are once, at
// the first measure.
namespace heap {

inline std::atomic<qint64> held{0};
inline std::atomic<qint64> peak{0};

inline void allocated(const volatile void *, std::size_t size)
{
    const qint64 now = held.fetch_add(qint64(size), std::memory_order_relaxed) + qint64(size);
    qint64 seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
}

inline void freed(const volatile void *block)
{
    if (block != nullptr && __sanitizer_get_allocated_size != nullptr)
        held.fetch_sub(qint64(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

// Whether the hooks count (a sanitizer's runtime is linked in).
inline bool counting()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr
                                  && __sanitizer_get_allocated_size != nullptr
                                  && __sanitizer_install_malloc_and_free_hooks(allocated, freed) != 0;
    return installed;
}

} // namespace heap

// How far the peak memory grew above what was held when this was made: the
// resident memory's peak where the kernel measures it, the allocator's
// under a sanitizer.  A test checks its bound with kb(), or, where kb() is
// -1, says why() as a skip once every other check is done.
class PeakGrowth
{
public:
    PeakGrowth()
        : onHeap_(heap::counting()), reset_(onHeap_ || resetPeakMemory()),
          residentKb_(onHeap_ ? 0 : statusKb("VmRSS:")), heldBytes_(heap::held.load())
    {
        if (onHeap_)
            heap::peak.store(heldBytes_);
    }

    // In kB; -1 where it cannot be told.
    qint64 kb() const
    {
        if (onHeap_)
            return (heap::peak.load() - heldBytes_) / 1024;
        const qint64 peak = statusKb("VmHWM:");
        return reset_ && residentKb_ >= 0 && peak >= 0 ? peak - residentKb_ : -1;
    }

    // Whether kb() counts memory allocated but never touched (the
    // allocator's count does; the resident memory shows only pages used).
    bool countsUntouched() const { return onHeap_; }

    // Why kb() cannot be told; empty where it can.
    const char *why() const
    {
        if (!reset_)
            return "the peak memory cannot be started afresh here (/proc/self/clear_refs), so the memory bound is "
                   "not checked";
        if (!onHeap_ && (residentKb_ < 0 || statusKb("VmHWM:") < 0))
            return "the kernel tells no memory of this process (/proc/self/status), so the memory bound is not "
                   "checked";
        return "";
    }

private:
    bool onHeap_;
    bool reset_;
    qint64 residentKb_;
    qint64 heldBytes_;
};

} // namespace zor::test
