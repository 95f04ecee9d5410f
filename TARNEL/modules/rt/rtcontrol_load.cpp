// Loading a terminal: its descriptor tables, mode-code tables, data blocks and
// the broadcast masks, written into module memory through the ring.
#include "rtcontrol.h"

#include "devicesession.h"
#include "longwork.h"
#include "ringdelivery.h"
#include "rt_broadcast.h"
#include "rt_error.h"
#include "rt_exception.h"
#include "rt_scratch.h"
#include "rt_timing.h"

#include <libzor/karzor.h>

#include <cstdio>
#include <new>

using rt_tables::RtResponseDescriptor;
using zor::device::RtResponse;
using zor::device::RtResponseTable;

namespace {

unsigned subaddressOf(std::uint16_t tag)
{
    return (tag >> 5) & 31u;
}

bool transmitOf(std::uint16_t tag)
{
    return (tag & 0x400) != 0;
}

} // namespace

void RtControl::load()
{
    const auto busy = zor::gui::LongWork::disabling(window_);
    bool writing = false;
    try {
        // While broadcasts are on, address 31 is the broadcast address, and
        // the broadcast masks live in w2 of terminal 31's receive
        // descriptors: its own tables would overwrite them.
        if (rt() == 31 && !currentConfig()->common.rt_brcst_dis)
            throw rt_exception(QStringLiteral("RT 31 cannot be loaded while broadcast commands are enabled"));
        writing = true;
        loadTables();
    } catch (const rt_exception &e) {
        // Once writing began, the module holds part of this load and no
        // longer the whole of the last one.
        if (writing && is_loaded())
            set_unloaded();
        showRtError(window_, e.message());
        return;
    }
    HControl::load();
    std::printf("RtControl loaded\n");
    config_->set_modified(false);
}

void RtControl::loadTables()
{
    const zor::device::Config &config = *currentConfig();
    const zor::device::CommonConfig &common = config.common;
    const unsigned rt = this->rt();

    freeBlocks();
    zor_session *memory = currentMemorySession();
    scratch_ = ensure_rt_scratch_block(memory, currentDriverSession());

    std::printf("RtControl loading...\n");
    std::printf("resp_tout = %d\n", int(rtEffectiveResponseTimeout(*config_, common)));
    std::printf("min_pqnr = %.2f\n", rtEffectiveMinPause(*config_, common) * 0.25);

    RtResponseDescriptor d;
    unsigned first = 0, last = 31;
    if (!common.mc_dis) {
        first = 1;
        last = 30;
        emptyDescriptor(d);
        writeDescriptor(rt_tables::descriptorAddress(rt_tables::kSwBase, rt, 0, false), d);
        writeDescriptor(rt_tables::descriptorAddress(rt_tables::kSwBase, rt, 0, true), d);
    }
    for (unsigned sa = first; sa <= last; ++sa) {
        for (bool tx : {false, true}) {
            const RtResponse *r = findResponse(config_->responsies, sa, tx);
            fillDescriptor(d, r);
            std::printf("writing %p, dw_cou = %d\n", static_cast<const void *>(r), int(d.w[2] & 0x3F));
            writeDescriptor(rt_tables::descriptorAddress(rt_tables::kSwBase, rt, sa, tx), d);
        }
    }
    if (!common.mc_dis) {
        emptyDescriptor(d);
        writeDescriptor(rt_tables::descriptorAddress(rt_tables::kSwBase, rt, 31, false), d);
        writeDescriptor(rt_tables::descriptorAddress(rt_tables::kSwBase, rt, 31, true), d);
        writeModeCodeTables();
    }
    writeBlocks();
    if (!common.rt_brcst_dis)
        writeBroadcastMasks();
    waitForRing();
}

void RtControl::writeModeCodeTables()
{
    const unsigned rt = this->rt();
    RtResponseDescriptor d;
    std::uint32_t base = rt_tables::kMc00Base + rt * rt_tables::kTableWords;
    std::printf("shift = %X; sa = %d\n", base, 0);
    for (unsigned code = 0; code < 32; ++code) {
        for (bool tx : {false, true}) {
            std::printf("tx = %X\n", unsigned(tx));
            fillDescriptor(d, findModeCodeResponse(config_->mc00responsies, tx, code));
            writeDescriptor(base + code * 8 + (tx ? 4 : 0), d);
            // Without a set of its own, subaddress 31 answers as subaddress 0.
            if (!config_->differ00and31mc)
                writeDescriptor(base + 0x2000 + code * 8 + (tx ? 4 : 0), d);
        }
    }
    if (!config_->differ00and31mc)
        return;
    base += 0x2000;
    std::printf("SECOND shift = %X\n", base);
    std::printf("shift = %X; sa = %d\n", base, 31);
    for (unsigned code = 0; code < 32; ++code) {
        for (bool tx : {false, true}) {
            const RtResponse *r = config_->mc31responsies != nullptr
                                      ? findModeCodeResponse(*config_->mc31responsies, tx, code)
                                      : nullptr;
            fillDescriptor(d, r);
            writeDescriptor(base + code * 8 + (tx ? 4 : 0), d);
        }
    }
}

void RtControl::freeBlocks()
{
    while (!blocks_.empty()) {
        std::printf("RtControl cleaning...\n");
        zor_chunk *block = blocks_.front().block;
        std::vector<ViUInt32> zeros;
        try {
            zeros.assign(zor_block_size(block), 0);
        } catch (const std::bad_alloc &) {
            throw rt_exception(QStringLiteral("cannot allocate memory"));
        }
        const ViStatus st = zor_block_write(block, zeros.data(), 0, ViUInt32(zeros.size()));
        zor_block_free(block);
        blocks_.pop_front();
        if (st != VI_SUCCESS)
            throw rt_exception(QStringLiteral("zor_block_write error"));
    }
}

void RtControl::emptyDescriptor(RtResponseDescriptor &d) const
{
    d = rt_tables::emptyDescriptor(rt(), rtResponseGap(*config_));
}

void RtControl::fillDescriptor(RtResponseDescriptor &d, const RtResponse *r)
{
    if (r == nullptr) {
        emptyDescriptor(d);
        return;
    }
    // Bit 16 tells the module that a mask word heads the block, so the block
    // gets one whenever the bit is set: a mask of 0 (every count accepted) is
    // written as the word 0.  Without it the module would take the first
    // data word, or the scratch block's 0x21, for the mask.
    const bool maskWord = (r->rt_des & rt_tables::kDesMaskWord) != 0;
    const std::uint32_t lt = maskWord ? rt_tables::countMask(r->legal_table) : 0;
    d.w[0] = r->statusword.wg_pw;
    d.w[1] = r->statusword.co_da;
    // The flags go to the module as the configuration holds them.
    d.w[2] = r->rt_des;

    const std::size_t n = r->datawords.size();
    const std::size_t size = (maskWord ? 1 : 0) + 2 * n;
    if (size == 0) {
        d.w[3] = scratch_;
        return;
    }
    zor_chunk *block = nullptr;
    if (size > ZOR_POOL_RT_SIZE
        || zor_block_alloc(currentMemorySession(), KARZOR_MMID_RT_DATA, ViUInt32(size), &block) != 0) {
        d.w[3] = scratch_;
        if (n > 0) {
            std::printf("ERROR: cannot allocate block\n");
            throw rt_exception(QStringLiteral("cannot allocate block"));
        }
        // A mask-only response whose one word cannot be had keeps no mask,
        // silently.  With bit 16 left in w2 the module would read the scratch
        // block's first word (0x21) as the mask and refuse 5 and 32 words;
        // without it the response accepts every count until the next load.
        d.w[2] &= ~rt_tables::kDesMaskWord;
        return;
    }
    d.w[3] = zor_block_addr(block);
    std::printf("DATABLOCK 0x%x len = %d, lt_val = %u\n", d.w[3], int(n), lt);
    blocks_.push_back(RtBlockEntry{block, maskWord, lt, &r->datawords});
    std::printf("added datawords block %X\n", d.w[3]);
}

void RtControl::writeDescriptor(std::uint32_t address, const RtResponseDescriptor &d)
{
    if (zor_write(currentMemorySession(), d.w, address, 4) != VI_SUCCESS) {
        std::printf("ERROR WRITING\n");
        throw rt_exception(QStringLiteral("zor_write error"));
    }
}

void RtControl::writeBlocks()
{
    for (const RtBlockEntry &entry : blocks_) {
        std::printf("writing datablock (size = %d) at address 0x%4X\n", int(zor_block_size(entry.block)),
                    zor_block_addr(entry.block));
        ViUInt32 offset = 0;
        if (entry.mask_word) {
            std::printf("    writing legal_table 0x%04X at offset = %u\n", entry.lt_bits, 0u);
            if (zor_block_write(entry.block, &entry.lt_bits, 0, 1) != VI_SUCCESS)
                throw rt_exception(QStringLiteral("zor_block_write error"));
            offset = 1;
        }
        // Every data word of the response, however many the file holds.
        std::vector<ViUInt32> pairs;
        pairs.reserve(2 * entry.words->size());
        for (const zor::device::wgword &w : *entry.words) {
            pairs.push_back(w.wg_pw);
            pairs.push_back(w.co_da);
        }
        if (!pairs.empty() && zor_block_write(entry.block, pairs.data(), offset, ViUInt32(pairs.size())) != VI_SUCCESS)
            throw rt_exception(QStringLiteral("zor_block_write error"));
    }
}

void RtControl::writeBroadcastMasks()
{
    ViUInt32 accepted = 0;
    const ViStatus st = write_rt_broadcast_masks(currentDriverSession(), *currentConfig(), &accepted);
    // A refused or short write leaves masks of other terminals half written;
    // the load must not be reported as done.
    if (st < VI_SUCCESS || accepted < 32)
        throw rt_exception(QStringLiteral("karzor_fifo_write error"));
}

void RtControl::waitForRing()
{
    const ViSession driver = currentDriverSession();
    if (karzor_fifo_push(driver) < VI_SUCCESS)
        throw rt_exception(QStringLiteral("karzor_fifo_push error"));
    // A carrier that never finishes would otherwise hold the user-interface
    // thread for good.
    const ViStatus delivered = waitForRingDelivery(driver, ringTimeout_);
    if (delivered == KARZOR_ERROR_WRITE)
        throw rt_exception(QStringLiteral("karzor_fifo_state timeout"));
    if (delivered < VI_SUCCESS)
        throw rt_exception(QStringLiteral("karzor_fifo_state error"));
}

const RtResponse *RtControl::findResponse(const RtResponseTable &table, unsigned sa, bool tx)
{
    for (const RtResponse *r : table.data) {
        if (subaddressOf(r->entry_tag) == sa && transmitOf(r->entry_tag) == tx) {
            std::printf("FOUND sa = %u, tx = %d: cod_data = %x\n", (r->statusword.co_da & 0xFFFF) >> 11, int(tx),
                        r->statusword.co_da);
            return r;
        }
    }
    return nullptr;
}

const RtResponse *RtControl::findModeCodeResponse(const RtResponseTable &table, bool tx, unsigned code)
{
    for (const RtResponse *r : table.data) {
        if (transmitOf(r->entry_tag) == tx && (r->entry_tag & 31u) == code) {
            std::printf("FOUND MC sa = %u, tx = %d: cod_data = %x\n", (r->statusword.co_da & 0xFFFF) >> 11, int(tx),
                        r->statusword.co_da);
            return r;
        }
    }
    return nullptr;
}
