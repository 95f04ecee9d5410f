#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

namespace zor::device {
class legal_table;
}

// The data-word counts a response accepts (its legal table) in the terms of
// the terminal window's editors: one of four choices ("any", "exactly",
// "from ... to ...", "given" on the pad), the numbers they show and the flags
// of the pad.  Rules without state: the window reads and fills the widgets,
// the model keeps the pad's counts.
namespace rt_legal {

// Rule types as stored (see legal_table).
enum Type : std::uint32_t { Any = 0, Exactly = 1, From = 2, To = 3, FromTo = 4, Given = 5 };

// What the editors show for a stored table.  choice is the stored type
// with 2 and 3 shown as FromTo; none for a type the editors have no choice
// for (nothing is switched on).
struct View
{
    std::optional<Type> choice;
    std::uint32_t exactly = 0;
    // Types 2 and 3 keep one bound; the open end is shown as the module
    // takes it (from 1, to 32).
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    // The refused counts of "given" (0 for the other choices, where the
    // pad starts from every count).
    std::uint32_t set = 0;
};
View view(const zor::device::legal_table &table);

// The pad's flags of a set of refused counts: bit i is set when the
// count i + 1 is allowed.
std::bitset<32> allowedOfSet(std::uint32_t set);
// The set of refused counts of the pad's flags: every count not allowed.
std::uint32_t setOfAllowed(const std::bitset<32> &allowed);
// The stored value of "from ... to ...".
inline std::uint32_t fromToValue(std::uint32_t from, std::uint32_t to)
{
    return (from << 16) | to;
}

// A rule as the editors give it: the choice made with the numbers typed
// for "exactly" and "from ... to ..." and the pad's set for "given"; none
// without a choice, or for one the editors do not offer (a single bound).
struct Rule
{
    Type type = Any;
    std::uint32_t value = 0;
};
std::optional<Rule> ruleOf(std::optional<Type> choice, std::uint32_t exactly, std::uint32_t from, std::uint32_t to,
                           std::uint32_t given);

// Whether a rule refuses any count: not "any", not "from 1 to 32", not an
// empty set.  The response's rt_des bit 16 says so to the module.
bool restricts(std::uint32_t type, std::uint32_t value);
// Stores the rule; true when the table changed.
bool store(zor::device::legal_table &table, std::uint32_t type, std::uint32_t value);

} // namespace rt_legal
