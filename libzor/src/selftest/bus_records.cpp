/*
 * Carries words into the module through the ring and brings the monitor's records back as pairs. A
 * run goes writeWords, the caller's karzor_fifo_push, waitRingDrained, start_program, a pause and
 * then collectRecords, which fills the caller's ReadBuffers through pairRecords. Nothing is kept
 * here between calls, so that order and the size given to allocate are the caller's to keep.
 */
#include "bus_records.h"

#include <chrono>
#include <new>
#include <thread>

namespace karzor {
namespace bus {

std::size_t pairRecords(const ViUInt32 *entries, ViUInt32 count, Record *records)
{
    std::size_t n = 0;
    bool half = false;
    for (ViUInt32 i = 0; i < count; ++i) {
        // Entries without data may fall between the two payloads of a record: half stays as it is,
        // so payload, empty entry, payload still make one record.
        if (entries[2 * i] & KARZOR_FIFO_NO_DATA)
            continue;
        const ViUInt32 payload = entries[2 * i + 1];
        if (!half) {
            records[n].word = payload;
        } else {
            records[n].stamp = payload;
            ++n;
        }
        half = !half;
    }
    return n;
}

std::size_t messageLength(const Record *records, std::size_t count, std::size_t first)
{
    std::size_t i = first;
    while (i < count) {
        const bool more = (records[i].word & kRecMoreFollow) != 0;
        ++i;
        if (!more)
            break;
    }
    return i - first;
}

bool ReadBuffers::allocate(ViUInt32 maxEntries)
{
    entries.reset(new (std::nothrow) ViUInt32[2 * std::size_t(maxEntries)]);
    // The extra record takes a last unpaired payload, which pairRecords stores but does not count:
    // 3 data entries touch records[1], and 3 / 2 + 1 gives 2.
    records.reset(new (std::nothrow) Record[maxEntries / 2 + 1]);
    return entries && records;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ViStatus waitRingDrained(ViSession session, int tries, int pauseMs)
{
    for (int i = 0; i < tries; ++i) {
        sleepMs(pauseMs);
        // Starts as not drained, so only a query that writes 0 ends the wait with success.
        ViUInt16 state = 1;
        const ViStatus st = karzor_fifo_state(session, 1, &state);
        if (st < VI_SUCCESS)
            return st;
        if (state == 0)
            return VI_SUCCESS;
    }
    return KARZOR_ERROR_WRITE;
}

ViStatus writeWords(ViSession session, ViUInt32 start, const ViUInt32 *values, ViUInt32 count)
{
    ViUInt32 accepted = 0;
    const ViStatus st = karzor_mem_write(session, start, values, count, &accepted);
    if (st < VI_SUCCESS)
        return st;
    return accepted == count ? VI_SUCCESS : KARZOR_ERROR_WRITE;
}

ViStatus collectRecords(ViSession session, ReadBuffers &buffers, ViUInt32 maxEntries, int pauseMs, std::size_t &records)
{
    records = 0;
    ViStatus st = karzor_fifo_flush(session);
    if (st < VI_SUCCESS)
        return st;
    sleepMs(pauseMs);
    ViUInt32 got = 0;
    st = karzor_fifo_read(session, buffers.entries.get(), maxEntries, &got);
    if (st < VI_SUCCESS)
        return st;
    records = pairRecords(buffers.entries.get(), got, buffers.records.get());
    return VI_SUCCESS;
}

ViStatus start_program(ViSession session, const ViUInt32 *rtena)
{
    ViStatus st = karzor_reg_write(session, KARZOR_REG_BC_PT, 0);
    if (st >= VI_SUCCESS)
        st = karzor_reg_write(session, KARZOR_REG_BM_PT, kMonitorPointer);
    if (st >= VI_SUCCESS)
        st = karzor_reg_write(session, KARZOR_REG_COM_CFG, kComCfgRun);
    if (st >= VI_SUCCESS && rtena != nullptr)
        st = karzor_reg_write(session, KARZOR_REG_RTENA, *rtena);
    // Last, because the frame begins with this write and needs the pointers, com_cfg and the
    // terminals already set.
    if (st >= VI_SUCCESS)
        st = karzor_reg_write(session, KARZOR_REG_CREG, kCregRunFrame);
    return st;
}

} // namespace bus
} // namespace karzor
