// The device session opened on a fresh simulated module through the real
// driver library, remote terminals in its configuration with the role's own
// control objects, and what the remote terminal tests read back from the
// module.
#pragma once

#include "config.h"
#include "rtcontrol.h"

#include <libzor/karzor_selftest.h>
#include <platform/sim.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace rt_test {

constexpr const char *kResource = "VXI0::5::INSTR";

constexpr std::uint32_t kRtSw = 0x480000;
constexpr std::uint32_t kRtMc00 = 0x482000;
constexpr std::uint32_t kRtMc31 = 0x484000;
constexpr std::uint32_t kRtData = 0x486000;

// rt_des bits.
constexpr std::uint32_t kCountFromCommand = 0x3F;
constexpr std::uint32_t kDbca = 1u << 6;
constexpr std::uint32_t kWa = 1u << 8;
constexpr std::uint32_t kSwDis = 1u << 15;
constexpr std::uint32_t kMaskFlag = 1u << 16;

// The status word's wg_pw of the test responses: word_pause, gap 8 ticks.
constexpr std::uint32_t kStatusWgPw = 0x00080001;
// A data word's wg_pw: counted from the segment's start with no gap, so the
// words follow the status word without a pause.
constexpr std::uint32_t kDataWgPw = 0x21;

using Descriptor = std::array<std::uint32_t, 4>;

// Resets the simulated world and the configuration, installs the role and
// opens the device session; false when the module cannot be opened.
bool openSession();
// Destroys every terminal's control and window, closes the session, clears
// the faults and empties the configuration.
void closeSession();

std::shared_ptr<zorsim::Module> module();

// A terminal added to the current configuration (not yet given a control).
zor::device::RtConfig *addTerminal(unsigned rt);
// Builds the terminal's control and window through its equipment.
RtControl *createControl(zor::device::RtConfig *rt);

// A response appended to the table: the status word sent after an 8-tick
// gap, the flags, data words each sent straight after the one before.
zor::device::RtResponse *addResponse(zor::device::RtResponseTable &table, unsigned rt, bool tx, unsigned sa,
                                     unsigned code, std::uint16_t status, std::uint32_t des,
                                     const std::vector<std::uint16_t> &data = {});

// Four module words from address on, and n module words.
Descriptor descriptorAt(std::uint32_t address);
std::vector<std::uint32_t> wordsAt(std::uint32_t address, std::uint32_t n);
// Terminal rt's descriptor for subaddress (or mode code) n, direction tx, in
// the table at base.
std::uint32_t descriptorAddress(std::uint32_t base, unsigned rt, unsigned n, bool tx);

// Fills module words first .. first + count - 1 with marker.
void mark(std::uint32_t first, std::uint32_t count, std::uint32_t marker);

// The path of a configuration file under tests/rt/fixtures.
std::string fixture(const char *name);

// One message sent by the module's own bus controller and what came back:
// the driver's status, the terminal's status word, the data words (sent ones
// first for a receive command; words not written keep 0xEEEE).
struct Answer
{
    ViStatus result = 0;
    ViUInt16 status = 0xDEAD;
    std::vector<ViUInt16> data = std::vector<ViUInt16>(KARZOR_EXCHANGE_DATA_WORDS + 8, 0xEEEE);
};
Answer exchange(unsigned rt, bool tx, unsigned sa, unsigned count, const std::vector<ViUInt16> &sent = {});

} // namespace rt_test
