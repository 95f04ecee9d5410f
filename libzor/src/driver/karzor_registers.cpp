// Register access, the mez_cmd word, one-word memory access, semaphore,
// reset and stop.
//
// Every multi-step sequence holds the session's register lock, so that a
// worker thread and the user-interface thread sharing the session cannot
// interleave halves of a 32-bit access or lose a strobe between the read and
// the write of mez_cmd.
#include "karzor_ctx.h"

#include <platform/karbase.h>

namespace karzor {

namespace {

// Each 32-bit register is reached as two 16-bit halves whose offsets lie 32 apart. Register 3, for
// example, has its low half at offset 6 and its high half at 38.
ViUInt32 low_offset(ViUInt16 reg)
{
    return 2u * reg;
}
ViUInt32 high_offset(ViUInt16 reg)
{
    return 2u * reg + 32u;
}

} // namespace

// Reads the low half, then the high half, and joins them: lo 0x0002 and hi 0x0001 give 0x00010002.
// The caller must hold reg_lock, or another thread could write the register between the two reads.
// On an error *value keeps its old content.
ViStatus reg_read(ViSession session, ViUInt16 reg, ViUInt32 *value)
{
    ViUInt16 lo = 0, hi = 0;
    ViStatus st = karbase_m_in16(session, low_offset(reg), &lo);
    if (st < VI_SUCCESS)
        return st;
    st = karbase_m_in16(session, high_offset(reg), &hi);
    if (st < VI_SUCCESS)
        return st;
    *value = (static_cast<ViUInt32>(hi) << 16) | lo;
    return st;
}

// Writes the high half first, the reverse of reg_read's order. If the second access fails, the new
// high half has already been written. The caller must hold reg_lock here too.
ViStatus reg_write(ViSession session, ViUInt16 reg, ViUInt32 value)
{
    ViStatus st = karbase_m_out16(session, high_offset(reg), static_cast<ViUInt16>(value >> 16));
    if (st < VI_SUCCESS)
        return st;
    return karbase_m_out16(session, low_offset(reg), static_cast<ViUInt16>(value & 0xFFFFu));
}

ViStatus mez_cmd_read(ViSession session, ViUInt16 *value)
{
    return karbase_m_in16(session, KARZOR_MEZ_CMD_OFFSET, value);
}

ViStatus mez_cmd_write(ViSession session, ViUInt16 value)
{
    return karbase_m_out16(session, KARZOR_MEZ_CMD_OFFSET, value);
}

// Keeps the bits of the current word that are in keep, then adds set: 0x1234 with keep 0x00F0 and
// set 0x0001 is written back as 0x0031. The caller holds reg_lock across the read and the write,
// otherwise a change made by another thread in between would be lost.
ViStatus mez_cmd_modify(ViSession session, ViUInt16 keep, ViUInt16 set)
{
    ViUInt16 cmd = 0;
    ViStatus st = mez_cmd_read(session, &cmd);
    if (st < VI_SUCCESS)
        return st;
    return mez_cmd_write(session, static_cast<ViUInt16>((cmd & keep) | set));
}

} // namespace karzor

using namespace karzor;

extern "C" {

ViStatus karzor_reg_read(ViSession session, ViUInt16 reg, ViUInt32 *value)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    // Checked before any offset is formed, because reg_read and reg_write do no range check of
    // their own.
    if (reg >= KARZOR_REG_COUNT)
        return KARZOR_ERROR_ADDRESS;
    if (value == nullptr)
        return VI_ERROR_INV_PARAMETER;
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    return reg_read(session, reg, value);
}

ViStatus karzor_reg_write(ViSession session, ViUInt16 reg, ViUInt32 value)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (reg >= KARZOR_REG_COUNT)
        return KARZOR_ERROR_ADDRESS;
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    return reg_write(session, reg, value);
}

ViStatus karzor_mez_cmd_read(ViSession session, ViUInt16 *value)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (value == nullptr)
        return VI_ERROR_INV_PARAMETER;
    // Even a single 16-bit read takes the lock, so it cannot fall in the middle of another
    // thread's strobe sequence.
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    return mez_cmd_read(session, value);
}

// Replaces the whole word: bits absent from value are written as 0. Use mez_cmd_modify where other
// bits must survive.
ViStatus karzor_mez_cmd_write(ViSession session, ViUInt16 value)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    return mez_cmd_write(session, value);
}

ViStatus karzor_ram_read(ViSession session, ViUInt32 address, ViUInt32 *value)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (value == nullptr)
        return VI_ERROR_INV_PARAMETER;
    // Address, read strobe, data: one uninterrupted sequence. The module
    // latches the word on the strobe; no wait is needed before the data read.
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    ViStatus st = reg_write(session, KARZOR_REG_ACNTRL_1, address);
    if (st < VI_SUCCESS)
        return st;
    // The strobe refers to the address just written, so it must come after it. Bits outside the
    // kept mask are not carried over from the old word.
    st = mez_cmd_modify(session, KARZOR_MEZ_CMD_KEPT_BITS, KARZOR_MEZ_CMD_RD_STROBE);
    if (st < VI_SUCCESS)
        return st;
    return reg_read(session, KARZOR_REG_ACNTRL_2, value);
}

ViStatus karzor_ram_write(ViSession session, ViUInt32 address, ViUInt32 value)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    ViStatus st = reg_write(session, KARZOR_REG_ACNTRL_1, address);
    if (st < VI_SUCCESS)
        return st;
    // Address and data must both be in place before the strobe. An error in either returns early,
    // so no strobe goes out with a half-prepared access.
    st = reg_write(session, KARZOR_REG_ACNTRL_2, value);
    if (st < VI_SUCCESS)
        return st;
    return mez_cmd_modify(session, KARZOR_MEZ_CMD_KEPT_BITS, KARZOR_MEZ_CMD_WR_STROBE);
}

// Reads word by word: address 100 with count 3 reads 100, 101 and 102. The lock is taken and
// released inside karzor_ram_read for each word, so other threads can get in between words and the
// block is no snapshot. Holding reg_lock here would deadlock, since std::mutex is not recursive.
ViStatus karzor_ram_read_block(ViSession session, ViUInt32 address, ViUInt32 *values, ViUInt32 count)
{
    if (attached(session) == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (values == nullptr && count != 0)
        return VI_ERROR_INV_PARAMETER;
    ViStatus st = VI_SUCCESS;
    for (ViUInt32 i = 0; i < count; ++i) {
        st = karzor_ram_read(session, address + i, &values[i]);
        // Words read before the error stay in values; the caller is not told how many there are.
        if (st < VI_SUCCESS)
            return st;
    }
    return VI_SUCCESS;
}

// Same pattern as the block read: one locked sequence per word. On an error the words already
// written stay in the module's memory.
ViStatus karzor_ram_write_block(ViSession session, ViUInt32 address, const ViUInt32 *values, ViUInt32 count)
{
    if (attached(session) == nullptr)
        return VI_ERROR_INV_OBJECT;
    if (values == nullptr && count != 0)
        return VI_ERROR_INV_PARAMETER;
    ViStatus st = VI_SUCCESS;
    for (ViUInt32 i = 0; i < count; ++i) {
        st = karzor_ram_write(session, address + i, values[i]);
        if (st < VI_SUCCESS)
            return st;
    }
    return VI_SUCCESS;
}

// Reports the semaphore bit at one moment and does not wait for it to change. A set bit gives
// KARZOR_WARN_SEM_CLOSED, a clear one VI_SUCCESS.
ViStatus karzor_sem_check(ViSession session)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    ViUInt16 cmd = 0;
    ViStatus st;
    {
        // The lock is needed only for the register access; cmd is a local copy and can be tested
        // after it is released.
        std::lock_guard<std::mutex> lock(ctx->reg_lock);
        st = mez_cmd_read(session, &cmd);
    }
    if (st < VI_SUCCESS)
        return st;
    return (cmd & KARZOR_MEZ_CMD_SEMAPHORE) ? KARZOR_WARN_SEM_CLOSED : VI_SUCCESS;
}

ViStatus karzor_sem_release(ViSession session)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    std::lock_guard<std::mutex> lock(ctx->reg_lock);
    // Adds no bits: the word is written back with only the bits of the two masks. The stream bits
    // are among them, so that a release does not disturb a running stream.
    return mez_cmd_modify(session, KARZOR_MEZ_CMD_KEEP | KARZOR_MEZ_CMD_STREAM, 0);
}

ViStatus karzor_reset(ViSession session, ViUInt16 type)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    ViStatus st = karbase_m_reset(session, type);
    if (st < VI_SUCCESS)
        return st;
    // Streams that were on are switched on again after the reset. Type 1 concerns the output, type
    // 0 the input and type 2 both; a stream that was off stays off.
    if ((type == 1 || type == 2) && ctx->out_on.load())
        st = karzor_out_stream(ctx, session, true);
    if ((type == 0 || type == 2) && ctx->in_on.load())
        st = karzor_in_stream(ctx, session, true);
    return st;
}

// Stops the carrier side first, then writes the module's control register, then resets both
// directions. Because it ends in karzor_reset, streams that were on are running again afterwards.
ViStatus karzor_stop(ViSession session)
{
    karzor_ctx *ctx = attached(session);
    if (ctx == nullptr)
        return VI_ERROR_INV_OBJECT;
    ViStatus st = karbase_m_stop(session, 2);
    if (st < VI_SUCCESS)
        return st;
    // Takes reg_lock itself, so callers of karzor_stop must not hold it.
    st = karzor_reg_write(session, KARZOR_REG_CREG, 1);
    if (st < VI_SUCCESS)
        return st;
    return karzor_reset(session, 2);
}

} // extern "C"
