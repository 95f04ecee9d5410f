// Whether the program runs under a sanitizer, asked of the runtime rather
// than of the compiler: CI's address build compiles the test programs' own
// sources without the sanitizers (only the code under test is instrumented),
// so __SANITIZE_ADDRESS__ in a test's source does not say what the program
// was linked with.
#pragma once

extern "C" {
// Defined by the runtimes; without one linked in, a weak reference is null.
void __asan_init() __attribute__((weak));
void __tsan_init() __attribute__((weak));
void __lsan_disable() __attribute__((weak));
void __lsan_enable() __attribute__((weak));
}

namespace zor::test {

inline bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return __asan_init != nullptr;
#endif
}

inline bool underThreadSanitizer()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    return __tsan_init != nullptr;
#endif
}

// The sanitizers slow busy loops several times over: stress tests run fewer
// rounds under them.
inline bool underSanitizer()
{
    return underAddressSanitizer() || underThreadSanitizer();
}

// Leaves what is allocated in its scope out of LeakSanitizer's end-of-run
// check (a no-op without the runtime).
class LeakCheckOff
{
public:
    LeakCheckOff()
    {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~LeakCheckOff()
    {
        if (__lsan_enable)
            __lsan_enable();
    }
    LeakCheckOff(const LeakCheckOff &) = delete;
    LeakCheckOff &operator=(const LeakCheckOff &) = delete;
};

} // namespace zor::test
