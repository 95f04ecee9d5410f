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

} // namespace bustest
