#include "rt_scratch.h"

#include "rt_exception.h"

#include <map>
#include <vector>

namespace {

struct ScratchBlock
{
    zor_chunk *block = nullptr;
    ViUInt32 address = 0;
};

// What every pair of the block holds: wg_pw with word_pause and
// cou_start_end, co_da 0.
std::vector<ViUInt32> scratchWords()
{
    std::vector<ViUInt32> words(kRtScratchWords, 0);
    for (ViUInt32 i = 0; i < kRtScratchWords; i += 2)
        words[i] = 0x21;
    return words;
}

// Scratch blocks by memory manager session.  A session that was destroyed
// may leave its entry behind, and a new session may come at the same
// address; its shadow then does not hold the scratch words at the
// remembered address, and the entry is dropped unused.
std::map<zor_session *, ScratchBlock> &scratchBlocks()
{
    static std::map<zor_session *, ScratchBlock> blocks;
    return blocks;
}

bool stillThere(zor_session *session, const ScratchBlock &scratch)
{
    std::vector<ViUInt32> shadow(kRtScratchWords, 0);
    return zor_read(session, shadow.data(), scratch.address, kRtScratchWords) == 0 && shadow == scratchWords();
}

} // namespace

ViUInt32 ensure_rt_scratch_block(zor_session *session)
{
    auto &blocks = scratchBlocks();
    const auto known = blocks.find(session);
    if (known != blocks.end()) {
        if (stillThere(session, known->second))
            return known->second.address;
        blocks.erase(known);
    }

    zor_chunk *block = nullptr;
    // Without room the load goes on with address 0, which the module takes
    // for no data block at all: those responses answer without data words,
    // and nothing is read or written at module word 0.  Nothing is
    // remembered, so the next load tries again.
    if (zor_block_alloc(session, KARZOR_MMID_RT_DATA, kRtScratchWords, &block) != 0)
        return 0;
    const std::vector<ViUInt32> words = scratchWords();
    if (zor_block_write(block, words.data(), 0, kRtScratchWords) != VI_SUCCESS) {
        // Kept with its address unwritten, the block would hand the terminals
        // whatever the module holds there; freed, the next load tries anew.
        zor_block_free(block);
        throw rt_exception(QStringLiteral("zor_block_write error"));
    }
    blocks[session] = ScratchBlock{block, zor_block_addr(block)};
    return zor_block_addr(block);
}
