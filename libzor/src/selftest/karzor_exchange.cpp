// One message from the module's bus controller, with the terminal's answer
// read back through the bus monitor.
#include "bus_records.h"
#include "karzor_internal.h"

#include <libzor/karzor_selftest.h>

#include <vector>

using namespace karzor::bus;

namespace {

constexpr ViUInt32 kExchangeMaxEntries = 256;
constexpr ViUInt16 kStatusMessageError = 0x400;
constexpr ViUInt16 kStatusFlags = 0x7FF;
// Rounds of the stale-record drain; the module is quiet between operations,
// so this bound is only reached when something else keeps the monitor busy.
constexpr int kStaleReadRounds = 64;

struct Command
{
    ViUInt16 rt;
    bool transmit;
    unsigned subaddress;
    unsigned field; // word count (0: 32) or mode code

    bool mode() const { return subaddress == 0 || subaddress == 31; }
    bool modeData() const { return mode() && (field & 0x10u) != 0; }
    unsigned count() const { return field ? field : 32u; }
    bool broadcast() const { return rt == kBroadcastAddress; }
    ViUInt16 word() const
    {
        return ViUInt16((unsigned(rt) << 11) | (transmit ? 0x400u : 0u) | (subaddress << 5) | field);
    }
    // Words the controller sends after the command word.
    unsigned sentWords() const
    {
        if (transmit)
            return 0;
        return mode() ? (modeData() ? 1u : 0u) : count();
    }
    // Data words the terminal answers after its status word.
    unsigned answeredWords() const
    {
        if (!transmit)
            return 0;
        return mode() ? (modeData() ? 1u : 0u) : count();
    }
    // A broadcast may not ask for data words back.
    bool allowed() const { return !broadcast() || answeredWords() == 0; }
};

// Records a previous operation left in the FIFO (a broadcast is not read
// back) would otherwise be taken for this message and its answer.
ViStatus discardStaleRecords(ViSession session, ViUInt32 *entries)
{
    ViStatus st = karzor_fifo_flush(session);
    if (st < VI_SUCCESS)
        return st;
    for (int round = 0; round < kStaleReadRounds; ++round) {
        ViUInt32 got = 0;
        st = karzor_fifo_read(session, entries, kExchangeMaxEntries, &got);
        if (st < VI_SUCCESS || got == 0)
            return st;
    }
    return VI_SUCCESS;
}

ViStatus writeProgram(ViSession session, const std::vector<ViUInt32> &items)
{
    const ViUInt32 itemWords = ViUInt32(items.size());
    const ViUInt32 head[3] = {kProgramHeaderRun1 | 1u, (itemWords << kHeaderWordsShift) | 3u, kProgramEndWord};
    ViStatus st = writeWords(session, kProgramStart, head, 3);
    if (st < VI_SUCCESS)
        return st;
    st = writeWords(session, kProgramStart + 3, items.data(), itemWords);
    if (st < VI_SUCCESS)
        return st;
    st = karzor_fifo_push(session);
    if (st < VI_SUCCESS)
        return st;
    return waitRingDrained(session, 200, 11);
}

// Judges what the monitor saw: the transmission, then the answer.
ViStatus judgeAnswer(const Command &cmd, unsigned bus, ViUInt32 itemCount, const Record *recs, std::size_t n,
                     ViUInt16 *data, ViUInt16 *status)
{
    const std::size_t sent = messageLength(recs, n, 0);
    if (n == 0 || sent != itemCount)
        return KARZOR_ERROR_NO_REPLY;
    if (sent >= n)
        return KARZOR_ERROR_NO_REPLY;
    const std::size_t length = messageLength(recs, n, sent);
    const Record *answer = recs + sent;
    if (length != 1u + cmd.answeredWords())
        return KARZOR_ERROR_BAD_REPLY;
    for (std::size_t i = 0; i < length; ++i) {
        const Record &r = answer[i];
        if (r.error() || r.sync() != (i == 0) || r.bus() != bus)
            return KARZOR_ERROR_BAD_REPLY;
    }
    const ViUInt16 sw = answer[0].value();
    if ((sw >> 11) != cmd.rt)
        return KARZOR_ERROR_BAD_REPLY;

    *status = sw;
    for (std::size_t i = 1; i < length; ++i)
        data[i - 1] = answer[i].value();
    if (sw & kStatusMessageError)
        return KARZOR_WARN_MSG_ERROR;
    if (sw & kStatusFlags)
        return KARZOR_WARN_STATUS_BITS;
    return VI_SUCCESS;
}

} // namespace

extern "C" ViStatus karzor_exchange(ViSession session, ViUInt16 rt, ViUInt16 transmit, ViUInt16 subaddress,
                                    ViUInt32 count, ViUInt16 *data, ViUInt32 bus, ViUInt16 *status)
{
    if (!karzor::is_attached(session))
        return VI_ERROR_INV_OBJECT;
    const Command cmd{ViUInt16(rt & 31u), (transmit & 1u) != 0, subaddress & 31u, count & 31u};
    if (!cmd.allowed())
        return KARZOR_ERROR_MSG_FORMAT;
    if (status == nullptr || (data == nullptr && (cmd.sentWords() + cmd.answeredWords()) != 0))
        return VI_ERROR_INV_PARAMETER;
    const unsigned line = bus & 1u;

    std::vector<ViUInt32> items;
    items.push_back(itemControl(line));
    items.push_back(kCommandSync | cmd.word());
    for (unsigned i = 0; i < cmd.sentWords(); ++i) {
        items.push_back(itemControl(line));
        items.push_back(data[i]);
    }
    const ViUInt32 itemCount = ViUInt32(items.size() / 2);

    ReadBuffers buffers;
    if (!buffers.allocate(kExchangeMaxEntries))
        return KARZOR_ERROR_NO_MEMORY;
    ViStatus st = discardStaleRecords(session, buffers.entries.get());
    if (st < VI_SUCCESS)
        return st;
    st = writeProgram(session, items);
    if (st < VI_SUCCESS)
        return st;

    st = start_program(session, nullptr);
    if (st >= VI_SUCCESS && cmd.broadcast()) {
        sleepMs(2);
        return karzor_reg_write(session, KARZOR_REG_COM_CFG, 0);
    }
    if (st >= VI_SUCCESS) {
        sleepMs(2);
        std::size_t n = 0;
        st = collectRecords(session, buffers, kExchangeMaxEntries, 2, n);
        if (st >= VI_SUCCESS)
            st = judgeAnswer(cmd, line, itemCount, buffers.records.get(), n, data, status);
    }
    buffers = ReadBuffers();
    const ViStatus off = karzor_reg_write(session, KARZOR_REG_COM_CFG, 0);
    if (off < VI_SUCCESS && st >= VI_SUCCESS)
        return off;
    return st;
}
