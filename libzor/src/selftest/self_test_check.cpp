/*
 * Works out from the self test's tables which messages the bus should carry, then compares the
 * monitor's records with them. expectedMessages walks the program headers and asks answerOf for
 * the terminals' answers; recordsMatch consumes the records in that same order. The Expected
 * entries point into the Vectors, which must therefore outlive them. fillPauses also times the
 * program from this list, relying on each transmission standing before its answers.
 */
#include "self_test_check.h"

namespace karzor {
namespace selftest {

namespace {

constexpr ViUInt32 kDescriptorSize = 4;

unsigned address(ViUInt32 cw)
{
    return (cw >> 11) & 31u;
}

// The answer terminal `cw` addresses gives, when its tables hold a descriptor for it.
bool answerOf(const Vectors &v, ViUInt32 cw, unsigned bus, Expected &out)
{
    const unsigned rt = address(cw);
    const unsigned tx = (cw >> 10) & 1u;
    const unsigned sa = (cw >> 5) & 31u;
    const unsigned field = cw & 31u;
    const bool mode = sa == 0;
    const ViUInt32 *table = mode ? v.modeDescriptors.data() : v.descriptors.data();
    const std::size_t tableSize = mode ? v.modeDescriptors.size() : v.descriptors.size();
    // A terminal has 256 words: 32 numbers, receive and transmit, 4 words each. Mode code 2
    // transmitted by terminal 1 is at 256 + (2 * 2 + 1) * 4 = 276, its status word at 277.
    const std::size_t at = std::size_t(rt) * 256 + (std::size_t(mode ? field : sa) * 2 + tx) * 4;
    if (at + kDescriptorSize > tableSize)
        return false;

    out = Expected();
    out.first = table + at;
    out.bus = bus;
    ViUInt32 words = 0;
    if (mode)
        words = (tx && (field & 0x10u)) ? 1u : 0u;
    else
        words = tx ? (field ? field : 32u) : 0u;
    const ViUInt32 block = table[at + 3];
    const ViUInt32 start = block - KARZOR_RT_DATA_START;
    // A block of 0 means the status word alone. For a block below the data area the subtraction
    // has wrapped, so block itself is tested too. The factor 2 is there because a data word takes
    // a control word and a bus word.
    if (block == 0 || block < KARZOR_RT_DATA_START || std::size_t(start) + 2u * words > v.data.size())
        words = 0;
    out.words = words;
    out.items = words ? v.data.data() + start : nullptr;
    return true;
}

} // namespace

std::vector<Expected> expectedMessages(const Vectors &v)
{
    std::vector<Expected> out;
    const ViUInt32 messages = v.program[0] & bus::kHeaderOffsetMask;
    for (ViUInt32 h = 1; h <= messages && h < v.program.size(); ++h) {
        const ViUInt32 header = v.program[h];
        const ViUInt32 offset = header & bus::kHeaderOffsetMask;
        const ViUInt32 itemWords = (header >> bus::kHeaderWordsShift) & bus::kHeaderWordsMask;
        if (itemWords < 2 || std::size_t(offset) + itemWords > v.program.size())
            break;
        Expected sent;
        sent.items = v.program.data() + offset;
        sent.words = itemWords / 2;
        sent.bus = (sent.items[0] >> 1) & 1u;
        out.push_back(sent);

        ViUInt32 commands[2] = {0, 0};
        unsigned found = 0;
        for (ViUInt32 i = 0; i < sent.words && found < 2; ++i)
            if (sent.items[2 * i + 1] & bus::kCommandSync)
                commands[found++] = sent.items[2 * i + 1] & 0xFFFFu;

        Expected answer;
        if (found == 1 && address(commands[0]) != bus::kBroadcastAddress) {
            if (answerOf(v, commands[0], sent.bus, answer))
                out.push_back(answer);
        } else if (found == 2) {
            // Between terminals the transmitter, named by the second command, answers first with
            // status and data, then the receiver with its status alone. For 6 data words that is 2
            // command words sent, an answer of 7 words, then one of 1.
            if (answerOf(v, commands[1], sent.bus, answer))
                out.push_back(answer);
            if (address(commands[0]) != bus::kBroadcastAddress && answerOf(v, commands[0], sent.bus, answer))
                out.push_back(answer);
        }
    }
    return out;
}

bool recordsMatch(const std::vector<Expected> &expected, const bus::Record *records, std::size_t count)
{
    std::size_t pos = 0;
    for (const Expected &e : expected) {
        if (pos >= count)
            return false;
        const std::size_t length = bus::messageLength(records, count, pos);
        // Equal lengths keep the indexing below inside the records; a message cut off by their end
        // comes out short and fails here.
        if (length != (e.answer() ? 1u : 0u) + e.words)
            return false;
        const bus::Record *r = records + pos;
        for (std::size_t i = 0; i < length; ++i)
            if (r[i].error() || r[i].bus() != e.bus)
                return false;
        std::size_t next = 0;
        if (e.answer()) {
            if (!bus::sameWord(r[0], e.first[1]))
                return false;
            next = 1;
        }
        for (ViUInt32 i = 0; i < e.words; ++i)
            if (!bus::sameWord(r[next + i], e.items[2 * i + 1]))
                return false;
        pos += length;
    }
    return pos == count;
}

} // namespace selftest
} // namespace karzor
