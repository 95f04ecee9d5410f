/*
 * The serial bus of the simulated module: its bus controller, its simulated
 * remote terminals and its bus monitor, on the two buses A and B.
 *
 * The module feeds the engine every register write and lets it show the
 * state bits of creg; the engine reads the frame
 * table and the terminal tables from module memory through ModulePort and
 * hands monitored words to the module's FIFO.
 *
 * Time: the engine runs on the module clock.  While the bus has something
 * due, a thread of the engine catches it up with the clock every millisecond;
 * while nothing is due it sleeps until the next thing that is (a frame's next
 * start, a generator's pulse, a word put from outside), and what can change
 * that (a register write, a start, a word put, a change of the clock) wakes
 * it.  Every hook catches the bus up first, so with a clock that follows the
 * host a frame with a 100 ms period repeats every 100 ms; with a clock stepped
 * by hand, advance() moves the clock and simulates that stretch at once, as
 * fast as the host can.
 * creg 8 sets the module clock to 0; engine ticks (now()) never go back.
 */
#pragma once

#include "platform/bus/bus_words.h"
#include "platform/bus/module_port.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zorsim {
namespace bus {

/* Who sent a word. */
enum class Sender { Controller, Terminal, Outside };

/* One word put on a bus from outside the module, for tests and demonstrations. */
struct RawWord
{
    int bus = BusA;
    uint64_t start = 0; /* engine ticks; words due in the past start at once */
    uint16_t value = 0;
    bool commandSync = false;
    uint64_t length = kWordTicks; /* ticks on the bus */
    uint32_t status = 0;          /* receive-status bits 20..31 of its record (errors, bit number) */
    bool responseMark = false;    /* record bits 19 and 23 */
};

/* One word that went over a bus. */
struct BusLogEntry
{
    int bus = BusA;
    uint64_t start = 0;
    uint64_t end = 0;
    uint16_t value = 0;
    bool commandSync = false;
    uint32_t status = 0; /* record bits 17..31 as the monitor saw the word */
    Sender sender = Sender::Outside;
    int terminal = -1;
};

/* The module's sync lines. */
enum class SyncLine { In1, In2, Out1, Out2 };

/* One pulse on a sync line: an input the module took (outside pulse while its
 * com_cfg enable bit is set, or a pulse of its internal generator) or an output
 * it gave.  Outputs name the word that raised them. */
struct SyncPulse
{
    SyncLine line = SyncLine::In1;
    uint64_t time = 0;     /* engine ticks */
    bool internal = false; /* an input pulse of the internal generator */
    int bus = -1;          /* outputs: the word's bus, value and sync */
    uint16_t value = 0;
    bool commandSync = false;
};

class BusEngine
{
public:
    explicit BusEngine(ModulePort &port);
    ~BusEngine();
    BusEngine(const BusEngine &) = delete;
    BusEngine &operator=(const BusEngine &) = delete;

    /* --- hooks for the module --------------------------------------------- */
    /* After a 16-bit register word was written; reg32 is the whole register now.
     * Registers take effect when their low half (word 0..15) is written, the
     * half the driver writes last. */
    void onWordWritten(unsigned wordIndex, uint32_t reg32);
    /* Before a 16-bit register word is read, with `value` the stored word: true
     * when the engine changed it.  Every read first catches the bus up with the
     * clock, so the records of all words up to then are in the FIFO.  The high half of creg reads with the bus
     * state ORed in: bit 21 and bit 25 while a frame runs, bit 31 while the
     * bus was active within the last 250 ms.  A terminal that switches itself
     * off stores rtena through ModulePort::setRegister. */
    bool readWord(unsigned wordIndex, uint16_t &value);
    /* The module clock was set, stepped or switched (module lock held). */
    void onClockChanged();
    /* Stops the engine's thread; the hooks keep working, time moves only with them. */
    void shutdown();

    /* --- time ----------------------------------------------------------------- */
    /* Engine ticks simulated so far. */
    uint64_t now() const;
    /* Catches the bus up with the module clock. */
    void sync();
    /* Steps a hand-stepped module clock by `ticks` and simulates them (false when
     * the clock follows the host: then it only catches up). */
    bool advance(uint64_t ticks);

    /* --- signals into the module ------------------------------------------- */
    /* The module's external start signal: begins the frame when the controller
     * is enabled, idle and armed (com_cfg written with bit 1 set since the last
     * creg 1 or 0x20 stop). */
    void externalStart();
    /* One pulse on sync_in_1 (taken when com_cfg bit 8 enables the input). */
    void syncIn1();
    /* One pulse on sync_in_2 (taken when com_cfg bit 9 enables the input): the
     * controller's start signal, see controller.h. */
    void syncIn2();

    /* --- traffic from outside and the bus log ------------------------------- */
    void putWord(const RawWord &word);
    /* A word from outside `delay` ticks after the next frame of the controller
     * begins (word.start is not used): traffic placed against the frame
     * whenever the host gets round to starting it. */
    void putWordAfterNextFrameStart(const RawWord &word, uint64_t delay);
    void setLogEnabled(bool on);
    /* The words logged since the last call (oldest first; at most about a million kept). */
    std::vector<BusLogEntry> takeLog();
    /* The sync pulses logged since the last call (kept while the log is on). */
    std::vector<SyncPulse> takeSyncLog();

    /* --- state -------------------------------------------------------------- */
    bool controllerRunning() const;
    uint64_t wordsCarried() const;
    uint64_t recordsDelivered() const;
    uint64_t framesCompleted() const;
    /* Times the engine's thread has caught the bus up since it started: it
     * stays put while nothing is due on the bus. */
    uint64_t threadPasses() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace bus
} // namespace zorsim
