#include "rt_scratch.h"

#include <map>
#include <utility>
#include <vector>

namespace {

struct ScratchBlock
{
    zor_chunk *block = nullptr;
    // What descriptors get: the block's address, or 0 once its write failed.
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

// Scratch blocks by memory manager session and its driver session.  A
// session that was destroyed may leave its entry behind, and a new one may
// come at the same address: the pair tells them apart while driver session
// handles are not handed out twice, and a written block is checked in the
// shadow as well.  The program itself opens one session per process.
using SessionKey = std::pair<zor_session *, ViSession>;

std::map<SessionKey, ScratchBlock> &scratchBlocks()
{
    static std::map<SessionKey, ScratchBlock> blocks;
    return blocks;
}

bool stillThere(zor_session *session, const ScratchBlock &scratch)
{
    // A block whose write failed has nothing in the shadow to look at.
    if (scratch.address == 0)
        return true;
    std::vector<ViUInt32> shadow(kRtScratchWords, 0);
    return zor_read(session, shadow.data(), scratch.address, kRtScratchWords) == 0 && shadow == scratchWords();
}

} // namespace

ViUInt32 ensure_rt_scratch_block(zor_session *session, ViSession driver)
{
    auto &blocks = scratchBlocks();
    const SessionKey key{session, driver};
    const auto known = blocks.find(key);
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
    // Unwritten, the block would hand the terminals whatever the module holds
    // there: descriptors get address 0 (no data block) instead, for the rest
    // of the session.  The block stays allocated and is not tried again, and
    // no load fails for it.
    const ViUInt32 address = zor_block_write(block, words.data(), 0, kRtScratchWords) == VI_SUCCESS
                                 ? zor_block_addr(block)
                                 : 0;
    blocks[key] = ScratchBlock{block, address};
    return address;
}
