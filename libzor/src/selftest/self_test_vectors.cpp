// The self-test data.  The program covers every message format (controller to
// terminal and back, terminal to terminal, the mode commands with and without
// a data word, and their broadcast forms) on both buses, with the shortest
// and the longest word counts; terminals 0 and 1 answer it.
#include "self_test_vectors.h"

#include "bus_records.h"
#include "self_test_check.h"

#include <cstddef>
#include <vector>

namespace karzor {
namespace selftest {

namespace {

using namespace karzor::bus;

constexpr unsigned A = 0, B = 1;

constexpr ViUInt16 cw(unsigned rt, bool tx, unsigned sa, unsigned field)
{
    return ViUInt16((rt << 11) | (tx ? 0x400u : 0u) | (sa << 5) | (field & 31u));
}

struct MessagePlan
{
    unsigned bus;
    ViUInt16 first;
    ViUInt16 second; // transmit command of a transfer between terminals, else 0
    unsigned dataWords;
};

// Formats in order: 1 to 10 once, then the long transfers and the rest.
const MessagePlan kPlan[kMessages] = {
    {A, cw(0, false, 1, 4), 0, 4},                                 // controller to terminal
    {B, cw(0, true, 2, 8), 0, 0},                                  // terminal to controller
    {A, cw(1, false, 3, 6), cw(0, true, 3, 6), 0},                 // terminal to terminal
    {B, cw(1, true, 0, 2), 0, 0},                                  // mode command: transmit status word
    {A, cw(0, true, 0, 16), 0, 0},                                 // mode command, data word from the terminal
    {B, cw(1, false, 0, 17), 0, 1},                                // mode command, data word to the terminal
    {A, cw(kBroadcastAddress, false, 5, 10), 0, 10},               // broadcast to terminals
    {B, cw(kBroadcastAddress, false, 6, 3), cw(1, true, 6, 3), 0}, // broadcast from a terminal
    {A, cw(kBroadcastAddress, true, 0, 1), 0, 0},                  // broadcast mode command
    {B, cw(kBroadcastAddress, false, 0, 17), 0, 1},                // broadcast mode command with a data word
    {A, cw(1, false, 1, 0), 0, 32},                                // 32 words to a terminal
    {B, cw(1, true, 2, 0), 0, 0},                                  // 32 words from a terminal
    {B, cw(0, false, 4, 16), cw(1, true, 4, 16), 0},
    {B, cw(0, false, 7, 20), 0, 20},
    {A, cw(0, true, 8, 12), 0, 0},
    {A, cw(0, true, 0, 3), 0, 0},  // mode command: initiate self test
    {B, cw(1, true, 0, 19), 0, 0}, // mode command: transmit BIT word
    {A, cw(kBroadcastAddress, false, 9, 0), 0, 32},
    {B, cw(kBroadcastAddress, false, 0, 17), 0, 1},
    {A, cw(kBroadcastAddress, false, 10, 0), 0, 32},
};

// Transmit responses with a data block: terminal, mode code (else
// subaddress), number, data words in the block.
struct BlockPlan
{
    unsigned rt;
    bool mode;
    unsigned number;
    unsigned words;
};

const BlockPlan kBlocks[] = {
    {0, false, 2, 32}, {0, false, 3, 32}, {0, true, 16, 32}, {1, false, 6, 32}, {1, false, 2, 32},
    {1, false, 4, 32}, {0, false, 8, 32}, {1, true, 19, 32}, {0, true, 18, 2},
};

// Status word of every response: the terminal's address; the answer to
// "transmit status word" of terminal 1 also asks for service.
constexpr ViUInt16 kServiceRequest = 0x100;

// Status word sent 2 us after the command, data words back to back.
constexpr ViUInt32 kStatusControl = kItemWord | (8u << kItemGapShift);
constexpr ViUInt32 kDataControl = kItemWord | kItemFromStart;
constexpr ViUInt32 kCountFromCommand = 0x3F;

// Pause after a message's start beyond the words it and its answers take.
constexpr ViUInt32 kMessageMargin = 160;
constexpr ViUInt32 kWordTicks = 80;
constexpr ViUInt32 kAnswerDelay = 8;

ViUInt16 dataWord(unsigned block, unsigned i)
{
    return ViUInt16(((block + 1) * 0x1357u + i * 0x2469u) ^ (i << 9) ^ 0x0F0Fu);
}

ViUInt16 sentWord(unsigned message, unsigned i)
{
    return ViUInt16(0xA5A5u ^ (message << 10) ^ (i * 0x0F1Du));
}

void fillDescriptors(Vectors &v)
{
    for (unsigned rt = 0; rt < 2; ++rt) {
        for (unsigned n = 0; n < 32; ++n) {
            for (unsigned tx = 0; tx < 2; ++tx) {
                const std::size_t at = std::size_t(rt) * 256 + (n * 2 + tx) * 4;
                for (auto *table : {v.descriptors.data(), v.modeDescriptors.data()}) {
                    table[at] = kStatusControl;
                    table[at + 1] = kCommandSync | (rt << 11);
                    table[at + 2] = kCountFromCommand;
                    table[at + 3] = 0;
                }
            }
        }
    }
    v.modeDescriptors[1 * 256 + (2 * 2 + 1) * 4 + 1] |= kServiceRequest;

    std::size_t next = 0;
    for (unsigned b = 0; b < sizeof(kBlocks) / sizeof(kBlocks[0]); ++b) {
        const BlockPlan &p = kBlocks[b];
        auto &table = p.mode ? v.modeDescriptors : v.descriptors;
        table[std::size_t(p.rt) * 256 + (p.number * 2 + 1) * 4 + 3] = KARZOR_RT_DATA_START + ViUInt32(next);
        for (unsigned i = 0; i < p.words; ++i) {
            v.data[next++] = kDataControl;
            v.data[next++] = dataWord(b, i);
        }
    }
}

void fillProgram(Vectors &v)
{
    v.program[0] = kProgramHeaderRun1 | kMessages;
    v.program[kMessages + 1] = kProgramEndWord;
    ViUInt32 at = kMessages + 2;
    for (unsigned m = 0; m < kMessages; ++m) {
        const MessagePlan &p = kPlan[m];
        const ViUInt32 first = at;
        auto item = [&](ViUInt32 word) {
            v.program[at++] = itemControl(p.bus);
            v.program[at++] = word;
        };
        item(kCommandSync | p.first);
        if (p.second)
            item(kCommandSync | p.second);
        for (unsigned i = 0; i < p.dataWords; ++i)
            item(sentWord(m, i));
        v.program[1 + m] = first | ((at - first) << kHeaderWordsShift);
    }
}

// Each message waits from the start of the one before, on whichever bus that
// ran, until it and its answers are over.
void fillPauses(Vectors &v)
{
    const std::vector<Expected> expected = expectedMessages(v);
    std::vector<ViUInt32> duration(kMessages, 0);
    int m = -1;
    for (const Expected &e : expected) {
        if (!e.answer())
            ++m;
        duration[std::size_t(m)] += ((e.answer() ? 1u : 0u) + e.words) * kWordTicks + (e.answer() ? kAnswerDelay : 0u);
    }
    for (unsigned i = 1; i < kMessages; ++i) {
        const ViUInt32 first = v.program[1 + i] & kHeaderOffsetMask;
        ViUInt32 control = itemControl(kPlan[i].bus) | ((duration[i - 1] + kMessageMargin) << kItemGapShift);
        if (kPlan[i].bus != kPlan[i - 1].bus)
            control |= kItemOtherBus;
        v.program[first] = control;
    }
}

Vectors build()
{
    Vectors v{};
    fillDescriptors(v);
    fillProgram(v);
    fillPauses(v);
    return v;
}

} // namespace

const Vectors &vectors()
{
    static const Vectors v = build();
    return v;
}

} // namespace selftest
} // namespace karzor
