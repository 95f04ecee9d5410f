// What the bus monitor's control tests share: the device session opened on a
// fresh simulated module through the real driver library, bus controller
// frames written into its memory as the bus tests write them, and the
// recording read back message by message.
#pragma once

#include "bus_frames.h"
#include "tracefile.h"

#include <platform/bus/bus_engine.h>
#include <platform/sim.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mttest {

using bustest::cmd;
using bustest::commandWord;
using bustest::data;
using bustest::Item;

constexpr const char *kResource = "VXI0::5::INSTR";

// Byte offsets of 16-bit register halves and of mez_cmd.
constexpr std::uint32_t kCregLow = 10;
constexpr std::uint32_t kTimeTagMsbLow = 8;
constexpr std::uint32_t kMezCmd = 34;

// Points TMPDIR (where the recording goes) at a folder of this test's own
// home, so that tests running side by side never share a recording.
QString isolateTempFolder();

struct ModuleRig
{
    // The session open on a fresh module; the clock stepped by hand when
    // asked, the bus log on.  False when the module did not open.
    bool open(bool manualClock);
    void close();

    void mem(std::uint32_t address, const std::vector<std::uint32_t> &words);
    void reg(unsigned r, std::uint32_t value);
    std::uint32_t reg(unsigned r);
    // A plain answer: the status word with the terminal address 8 ticks
    // after the command, then the data words of `block` when given.
    void answer(unsigned rt, unsigned sa, bool tx, std::uint32_t block = 0, std::uint32_t base = 0x480000);
    // The frame table at BC_DATA 0x40, started at once.
    void startFrame(const std::vector<std::vector<Item>> &blocks, std::uint32_t repeat);
    // Stops the controller at once.
    void stopFrame();

    // One pass of a frame of the ten formats (bus B for 7 and 8), with the
    // terminals' answers: 33 words.
    void startTenFormats(std::uint32_t repeat);
    // An endless frame keeping both buses busy.
    void startFullLoad();

    std::shared_ptr<zorsim::Module> module;
    zorsim::bus::BusEngine *bus = nullptr;
};

// One message of a recording as its index and data files hold it.
struct RecordedMessage
{
    TraceIndexRecord index;
    std::vector<WordRecord> words;
};
std::vector<RecordedMessage> readRecording(const TraceFile &trace);

} // namespace mttest
