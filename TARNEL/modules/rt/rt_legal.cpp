/*
 * Translates between a stored legal table, a type in th and a value in bh, and what the editors
 * show. view() unpacks the table, ruleOf() packs the editors' answer, and store() writes it and
 * reports a change.
 */
#include "rt_legal.h"

#include "legal_table.h"

using zor::device::legal_table;

rt_legal::View rt_legal::view(const legal_table &table)
{
    View v;
    const std::uint32_t value = table.bh;
    switch (table.th) {
    case Any:
        v.choice = Any;
        break;
    case Exactly:
        v.choice = Exactly;
        v.exactly = value;
        break;
    case From:
    case To:
    case FromTo:
        // The bounds share one word, from in bits 16-23 and to in bits 0-7. Type From with 0x50000
        // shows 5 to 32, its zero end filled in below; a stored FromTo keeps its zeros.
        v.choice = FromTo;
        v.from = (value >> 16) & 0xFFu;
        v.to = value & 0xFFu;
        if (table.th != FromTo && v.from == 0)
            v.from = 1;
        if (table.th != FromTo && v.to == 0)
            v.to = 32;
        break;
    case Given:
        v.choice = Given;
        v.set = value;
        break;
    default:
        break;
    }
    return v;
}

std::bitset<32> rt_legal::allowedOfSet(std::uint32_t set)
{
    // Stored bits refuse and pad flags allow, hence the inversion: set 0x1 leaves every flag on
    // but that of count 1.
    return std::bitset<32>(~set);
}

std::uint32_t rt_legal::setOfAllowed(const std::bitset<32> &allowed)
{
    return ~std::uint32_t(allowed.to_ulong());
}

std::optional<rt_legal::Rule> rt_legal::ruleOf(std::optional<Type> choice, std::uint32_t exactly, std::uint32_t from,
                                               std::uint32_t to, std::uint32_t given)
{
    if (!choice)
        return std::nullopt;
    switch (*choice) {
    case Any:
        return Rule{Any, 0};
    case Exactly:
        return Rule{Exactly, exactly};
    case FromTo:
        return Rule{FromTo, fromToValue(from, to)};
    case Given:
        return Rule{Given, given};
    default:
        return std::nullopt;
    }
}

bool rt_legal::restricts(std::uint32_t type, std::uint32_t value)
{
    // 0x10020 is 1 << 16 | 32, the full range from 1 to 32.
    return !(type == Any || (type == FromTo && value == 0x10020u) || (type == Given && value == 0));
}

bool rt_legal::store(legal_table &table, std::uint32_t type, std::uint32_t value)
{
    // The copy is compared with what set_value leaves in the table, not with the arguments.
    const legal_table before = table;
    table.set_value(type, value);
    return before.th != table.th || before.bh != table.bh;
}
