#include "rt_tables.h"

#include "legal_table.h"
#include "status_word.h"

#include <algorithm>
#include <cstdio>

namespace rt_tables {

RtResponseDescriptor emptyDescriptor(unsigned rt, std::uint32_t gap)
{
    RtResponseDescriptor d;
    d.w[0] = 1u | (gap << 16);
    d.w[1] = 0x10000u | make_status_word(rt, kStatusMessageError);
    d.w[2] = kEmptyDes;
    d.w[3] = 0;
    return d;
}

namespace {

// Refuses every count outside from..to (counts 1..32, 32 in bit 0).
std::uint32_t refuseOutside(std::uint32_t from, std::uint32_t to)
{
    // Counts above 32 do not exist; taken as they stand they would wrap
    // around bit 0 and accept counts below the lower bound.
    to = std::min<std::uint32_t>(to, 32);
    std::uint32_t accepted = 0;
    for (std::uint32_t i = from; i <= to; ++i)
        accepted |= 1u << (i % 32);
    return ~accepted;
}

} // namespace

std::uint32_t countMask(const zor::device::legal_table &table)
{
    const std::uint32_t type = table.type();
    const std::uint32_t v = table.get_value(type);
    std::printf("LEGAL_TABLE_VALUE = 0x%X, type %d\n", v, int(type));
    if (v == 0)
        return 0;
    // The two steps of types 2 and 3 leave from and to side by side in the
    // stored value; get_value gives only one of them, which taken as the
    // whole range would refuse the counts between the bounds instead.
    const std::uint32_t from = (table.bh >> 16) & 0xFF;
    const std::uint32_t to = table.bh & 0xFF;
    std::uint32_t bits = 0;
    switch (type) {
    case 1:
        bits = ~(1u << (v % 32));
        break;
    case 2:
    case 3:
        bits = refuseOutside(from == 0 ? 1 : from, to == 0 ? 32 : to);
        break;
    case 4:
        bits = refuseOutside(from, to);
        break;
    case 5:
        bits = (v << 1) | (v >> 31);
        break;
    default:
        bits = 0;
        break;
    }
    std::printf("LEGAL_TABLE_BITS = 0x%X\n", bits);
    return bits;
}

} // namespace rt_tables
