// The simulated module's register window, clock and engine hooks.
#include <platform/sim_module.h>

namespace zorsim {

namespace {
// Identity word of the bus-interface mezzanine; other mezzanine types show
// their type character.
uint16_t identityFor(char type)
{
    // Type '3' gives 0x1553, while type 'A' gives its character code 0x0041. The cast to uint8_t
    // keeps a negative char from being sign-extended into the high byte.
    return type == '3' ? 0x1553 : static_cast<uint8_t>(type);
}

// A 32-bit register takes two words of the window: word n holds the low half and word n + 16 the
// high half. Both halves of both time-tag registers count as clock words.
bool isClockWord(unsigned word)
{
    return word == reg::time_tag_lsb || word == reg::time_tag_msb || word == reg::time_tag_lsb + 16
           || word == reg::time_tag_msb + 16;
}
} // namespace

// Packs the tick within the second from bit 0, the second of the day from bit 22 and the day from
// bit 39. For ticks = 86401 * kTicksPerSecond the tick is 0, the second 1 and the day 1, giving (1
// << 22) | (1 << 39). The day wraps to 0 after 366 days.
uint64_t packTime48(uint64_t ticks)
{
    const uint64_t tick = ticks % kTicksPerSecond;
    const uint64_t seconds = ticks / kTicksPerSecond;
    const uint64_t second = seconds % 86400;
    const uint64_t day = (seconds / 86400) % 366;
    return tick | (second << 22) | (day << 39);
}

Engine::~Engine() = default;
void Engine::registerWritten(unsigned, uint32_t) {}
uint16_t Engine::registerWordRead(unsigned, uint16_t stored)
{
    return stored;
}
void Engine::clockChanged() {}
void Engine::shutdown() {}

Module::Module(char type, uint16_t revision)
    : type_(type), mezId_(identityFor(type)), revision_(revision & 0xF), clockStart_(std::chrono::steady_clock::now())
{}

// The worker runs on this object's members, so it has to be joined before they are destroyed;
// destroying a joinable std::thread would also terminate the program.
Module::~Module()
{
    shutdown();
}

std::unique_lock<std::recursive_mutex> Module::lock() const
{
    return std::unique_lock<std::recursive_mutex>(mutex_);
}

// May be called repeatedly: quit_ lets the engine through once, and joinable() guards the join.
// The mutex is released before the join because the worker must reacquire it to see quit_ and
// leave its loop; joining with it held would deadlock.
void Module::shutdown()
{
    std::shared_ptr<Engine> engine;
    {
        auto guard = lock();
        if (!quit_)
            engine = engine_; // the engine is shut down once
        quit_ = true;
    }
    changed_.notify_all();
    if (engine)
        engine->shutdown();
    if (worker_.joinable())
        worker_.join();
}

// The old engine is moved out under the lock but shut down after it is released, so this call does
// not hold the module mutex while the engine winds down. By then engine() already returns the new
// one.
void Module::setEngine(std::shared_ptr<Engine> engine)
{
    std::shared_ptr<Engine> old;
    {
        auto guard = lock();
        old = std::move(engine_);
        engine_ = std::move(engine);
    }
    if (old)
        old->shutdown();
}

std::shared_ptr<Engine> Module::engine() const
{
    auto guard = lock();
    return engine_;
}

// ---------------------------------------------------------------- registers

uint16_t Module::readWordLocked(unsigned word, bool latch) const
{
    // The caller holds the mutex. With latch set this acts as a host read and may change the
    // latched times; without it the read leaves no trace.
    switch (word) {
    case reg::mez_id:
        return mezId_;
    case kMezCmdWord:
        // The revision fills the top nibble and the stored command bits the rest: revision 2 with
        // stored 0x034 reads as 0x2034.
        return static_cast<uint16_t>((revision_ << 12) | (words_[kMezCmdWord] & 0x0FFF));
    // Reading the low half of a time-tag register latches the clock, so that
    // the high half read next belongs to the same instant.
    case reg::time_tag_lsb: {
        const uint64_t now = time48();
        if (latch)
            latchLsb_ = now;
        return static_cast<uint16_t>(now);
    }
    case reg::time_tag_lsb + 16:
        // Without the latch, a carry out of the low half between the two host reads would pair an
        // old low half with a new high half.
        return static_cast<uint16_t>((latch ? latchLsb_ : time48()) >> 16);
    case reg::time_tag_msb: {
        uint64_t now = time48();
        // Adds an offset in bit 32 that grows by one with each latched read, so repeated host
        // reads of this register differ even while the clock stands still.
        if (latch && clockUnsettled_)
            now += ++unsettledReads_ << 32;
        if (latch)
            latchMsb_ = now;
        return static_cast<uint16_t>(now >> 32);
    }
    case reg::time_tag_msb + 16:
        return static_cast<uint16_t>((latch ? latchMsb_ : time48()) >> 48);
    default:
        return words_[word];
    }
}

uint16_t Module::hostRead16(unsigned word)
{
    auto guard = lock();
    word %= kRegisterWords;
    uint16_t value = readWordLocked(word, true);
    // The engine gets the word after any latching and its return value is what the host sees. It
    // is called with the module mutex held, which is recursive, so it can call back into the
    // module on the same thread.
    if (engine_)
        value = engine_->registerWordRead(word, value);
    return value;
}

void Module::hostWrite16(unsigned word, uint16_t value)
{
    auto guard = lock();
    word %= kRegisterWords;
    if (word == kMezCmdWord) {
        mezCmdWriteLocked(value);
        return;
    }
    if (word == reg::mez_id || isClockWord(word))
        return; // read-only
    words_[word] = value;
    // Writing the low word is what triggers the engine, using the high word stored earlier. The
    // host must therefore write the high half first: 0x0001 to word + 16, then 0x0002 to word,
    // reports 0x00010002.
    if (word < 16 && engine_) {
        const uint32_t full = (static_cast<uint32_t>(words_[word + 16]) << 16) | value;
        engine_->registerWritten(word, full);
    }
}

void Module::mezCmdWriteLocked(uint16_t value)
{
    // The revision nibble is read-only; strobes and the hand-over act at once
    // and clear themselves.
    uint16_t stored = value & 0x0FFF;
    const uint32_t address = (static_cast<uint32_t>(words_[reg::acntrl_1 + 16]) << 16) | words_[reg::acntrl_1];
    // The write strobe is served before the read strobe, so a command with both bits set reads
    // back the value just stored, including any stuck bits.
    if (value & mezcmd::write_strobe) {
        const uint32_t data = (static_cast<uint32_t>(words_[reg::acntrl_2 + 16]) << 16) | words_[reg::acntrl_2];
        writeMemory(address, data);
    }
    if (value & mezcmd::read_strobe) {
        const uint32_t data = readMemory(address);
        words_[reg::acntrl_2] = static_cast<uint16_t>(data);
        words_[reg::acntrl_2 + 16] = static_cast<uint16_t>(data >> 16);
    }
    if (value & mezcmd::hand_over)
        handOver();
    stored &= static_cast<uint16_t>(~(mezcmd::write_strobe | mezcmd::read_strobe | mezcmd::hand_over));
    words_[kMezCmdWord] = stored;
}

// Looks at a word without latching the clock or asking the engine, so inspecting registers does
// not disturb a host read in progress.
uint16_t Module::peekWord(unsigned word) const
{
    auto guard = lock();
    return readWordLocked(word % kRegisterWords, false);
}

// Sets a word behind the host's back: the identity word can be changed, command bits are stored
// without acting on them, and the engine is not told. Clock words are ignored because they are
// computed from the clock.
void Module::pokeWord(unsigned word, uint16_t value)
{
    auto guard = lock();
    word %= kRegisterWords;
    if (word == reg::mez_id)
        mezId_ = value;
    else if (word == kMezCmdWord)
        words_[word] = value & 0x0FFF;
    else if (!isClockWord(word))
        words_[word] = value;
}

uint32_t Module::peekRegister(unsigned reg) const
{
    auto guard = lock();
    reg %= 16;
    // The time tags come from a single clock value. Going through readWordLocked twice without a
    // latch would take the two halves at different instants.
    if (reg == reg::time_tag_lsb)
        return static_cast<uint32_t>(time48());
    if (reg == reg::time_tag_msb)
        return static_cast<uint32_t>(time48() >> 32);
    return (static_cast<uint32_t>(readWordLocked(reg + 16, false)) << 16) | readWordLocked(reg, false);
}

void Module::pokeRegister(unsigned reg, uint32_t value)
{
    // Held across both pokeWord calls, which lock again recursively, so no other thread sees one
    // new half and one old half.
    auto guard = lock();
    pokeWord(reg % 16 + 16, static_cast<uint16_t>(value >> 16));
    pokeWord(reg % 16, static_cast<uint16_t>(value));
}

void Module::setHardwareRevision(uint16_t revision)
{
    auto guard = lock();
    revision_ = revision & 0xF;
}

// -------------------------------------------------------------------- clock

uint64_t Module::clockTicks() const
{
    auto guard = lock();
    // In manual mode the time is the base alone; it moves only through advanceClock and
    // restartClock.
    if (clockManual_)
        return clockBase_;
    const auto elapsed = std::chrono::steady_clock::now() - clockStart_;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // One tick is 250 ns, so 1 ms of elapsed time adds 4000 ticks to the base.
    return clockBase_ + static_cast<uint64_t>(ns) / 250;
}

void Module::restartClock(uint64_t from)
{
    auto guard = lock();
    clockBase_ = from;
    clockStart_ = std::chrono::steady_clock::now();
    if (engine_)
        engine_->clockChanged();
}

void Module::setClockManual(bool manual)
{
    auto guard = lock();
    if (manual == clockManual_)
        return;
    // The time must be taken before the mode changes. Once clockManual_ is true, clockTicks
    // returns only the old base and the time run since then would be lost. restartClock then
    // continues from the value taken here.
    const uint64_t now = clockTicks();
    clockManual_ = manual;
    restartClock(now);
}

bool Module::clockManual() const
{
    auto guard = lock();
    return clockManual_;
}

void Module::setClockUnsettled(bool unsettled)
{
    auto guard = lock();
    clockUnsettled_ = unsettled;
}

// Works in both modes: a running clock jumps ahead by the given ticks and keeps running, since
// clockStart_ is not touched.
void Module::advanceClock(uint64_t ticks)
{
    auto guard = lock();
    clockBase_ += ticks;
    if (engine_)
        engine_->clockChanged();
}

} // namespace zorsim
