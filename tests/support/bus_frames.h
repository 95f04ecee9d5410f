// Frames of the simulated module's bus controller as the host writes them:
// transmission items (wg_pw, co_da) and the image of a frame table in
// BC_DATA.  Plain C++ (no test framework), so tests of other labels that
// drive the simulated bus build their traffic the same way.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace bustest {

constexpr uint32_t kComCfg = 0, kRtEna = 2, kCreg = 5, kBcPt = 10, kBmPt = 11, kRules = 12, kWgBcPt = 8;
constexpr uint32_t kMezCmdOffset = 34;
constexpr uint32_t kRtData = 0x486000;

// wg_pw fields
constexpr uint32_t kWord = 1, kBusB = 2, kFromOther = 4, kOtherBus = 8, kFromSync = 16, kFromStart = 32;
inline uint32_t gapField(uint32_t ticks)
{
    return ticks << 16;
}
inline uint32_t gapLimit(uint32_t us)
{
    return (us & 0x3FF) << 6;
}

inline uint16_t commandWord(unsigned rt, bool tx, unsigned sa, unsigned count)
{
    return uint16_t(((rt & 31) << 11) | (tx ? 0x400 : 0) | ((sa & 31) << 5) | (count & 31));
}

// One transmission item: wg_pw then co_da.
struct Item
{
    uint32_t wg;
    uint32_t coda;
};

// A command word that follows contiguously (or, as the first word of a
// message, `gap` ticks after the start of the controller's last segment).
inline Item cmd(int bus, uint16_t cw, uint32_t wg = kFromStart)
{
    return {kWord | (bus ? kBusB : 0) | wg, 0x10000u | cw};
}
inline Item data(int bus, uint16_t v, uint32_t wg = kFromStart)
{
    return {kWord | (bus ? kBusB : 0) | wg, v};
}

// The words of a frame table at BC_DATA offset `table`, as {address, words}:
// one chunk per repeat count, an entry per block, the end word; the blocks
// follow the table.
inline std::vector<std::pair<uint32_t, std::vector<uint32_t>>>
frameImage(const std::vector<std::vector<Item>> &blocks, const std::vector<uint32_t> &repeats, uint32_t table)
{
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> out;
    const uint32_t e = uint32_t(blocks.size());
    const uint32_t k = uint32_t(repeats.size());
    uint32_t blockAt = table + (e + 1) * k + 1;
    std::vector<uint32_t> entries;
    for (const auto &b : blocks) {
        std::vector<uint32_t> words;
        for (const Item &it : b) {
            words.push_back(it.wg);
            if (it.wg & kWord)
                words.push_back(it.coda);
        }
        out.emplace_back(0x400000 + blockAt, words);
        entries.push_back(blockAt | uint32_t(words.size()) << 19);
        blockAt += uint32_t(words.size());
    }
    for (uint32_t c = 0; c < k; ++c) {
        const uint32_t chunk = table + c * (e + 1);
        std::vector<uint32_t> words{(chunk + e) | repeats[c] << 22};
        words.insert(words.end(), entries.begin(), entries.end());
        out.emplace_back(0x400000 + chunk, words);
    }
    out.emplace_back(0x400000 + table + (e + 1) * k, std::vector<uint32_t>{0x100000});
    return out;
}

// The ten message formats, one message each: the terminals that answer them
// and the frame.  Terminal 5 answers receive and transmit commands at
// subaddress 1 (two data words, 0x1111 and 0x2222), transmit mode codes 1
// and 16 (0xBEEF with the latter) and receive mode code 17; terminal 3
// answers at subaddresses 1 and 2; both take broadcasts.  `answer(rt, sa,
// tx, block, base)` writes one response descriptor, `write(address, words)`
// module memory, `reg(register, value)` a register.
template<class Answer, class Write, class Reg>
void setUpTenFormatTerminals(Answer &&answer, Write &&write, Reg &&reg)
{
    constexpr uint32_t kDescriptors = 0x480000, kModeDescriptors = 0x482000;
    answer(5, 1, false, 0, kDescriptors);
    write(kRtData, std::vector<uint32_t>{0x21, 0x1111, 0x21, 0x2222});
    answer(5, 1, true, kRtData, kDescriptors);
    answer(5, 1, true, 0, kModeDescriptors);
    write(kRtData + 8, std::vector<uint32_t>{0x21, 0xBEEF});
    answer(5, 16, true, kRtData + 8, kModeDescriptors);
    answer(5, 17, false, 0, kModeDescriptors);
    answer(3, 2, false, 0, kDescriptors);
    answer(3, 1, false, 0, kDescriptors);
    write(0x481F02 + 8, std::vector<uint32_t>{1u << 3 | 1u << 5});
    reg(kRtEna, 1u << 3 | 1u << 5);
}

// The frame of the ten formats (7 and 8 on bus B), each message counting its
// pause from the previous one's answer (or the answer's time-out): 33 words
// on the bus with the answers of setUpTenFormatTerminals.
inline std::vector<std::vector<Item>> tenFormatFrame()
{
    const uint16_t rx5 = commandWord(5, false, 1, 2), tx5 = commandWord(5, true, 1, 2);
    const uint16_t rx3 = commandWord(3, false, 2, 2), bc31 = commandWord(31, false, 1, 2);
    const uint32_t next = kFromOther | gapField(20), nextOther = next | kOtherBus;
    return {
        {cmd(0, rx5, next), data(0, 0xA1), data(0, 0xA2)},             // 1
        {cmd(0, tx5, next)},                                           // 2
        {cmd(0, rx3, next), cmd(0, tx5)},                              // 3
        {{0xFFC4, 0}, cmd(0, commandWord(5, true, 0, 1), next)},       // 4, after the second answer
        {cmd(0, commandWord(5, true, 0, 16), next)},                   // 5
        {cmd(0, commandWord(5, false, 0, 17), next), data(0, 0x1234)}, // 6
        {cmd(1, bc31, nextOther), data(1, 7), data(1, 8)},             // 7, on bus B
        {cmd(1, bc31, next), cmd(1, tx5)},                             // 8, on bus B
        {cmd(0, commandWord(31, true, 0, 1), nextOther)},              // 9
        {cmd(0, commandWord(31, false, 0, 17), next), data(0, 0x55)},  // 10
    };
}

} // namespace bustest
