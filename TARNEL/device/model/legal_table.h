#pragma once

#include "serialization.h"

#include <cstdint>

namespace zor::device {

// Which data-word counts a remote terminal response accepts.  Rule types:
// 0 any count; 1 exactly the count in the value; 2 and 3 the two steps that
// build a from-to rule (from-count in bits 16-23, to-count in bits 0-7);
// 4 from-to at once ((from << 16) | to); 5 a set of refused counts (bit i
// set: the count i + 1 is refused).
class legal_table : public qvo::io::ISerializableImpl<legal_table>
{
public:
    legal_table() = default;
    legal_table(const legal_table &) = default;
    legal_table &operator=(const legal_table &) = default;
    ~legal_table() override = default;

    void reset() override;
    // Both fields are always written.
    void save(qvo::io::IArchiveNode *node) override;

    std::uint32_t type() const { return th; }
    // Stores the type and the part of the value that the type describes;
    // a type above 5 is stored but leaves the value alone.
    void set_value(std::uint32_t type, std::uint32_t v);
    // The part of the value that type describes (type 0: whether the stored
    // type is 0); 0 for a type above 5.
    std::uint32_t get_value(std::uint32_t type) const;

    std::uint32_t th = 0;  // rule type ("th")
    std::uint32_t bh = 32; // packed rule value ("bh")
};

class legal_table_metaobject : public qvo::io::IMetaobjectImpl<legal_table>
{
public:
    legal_table_metaobject();

    qvo::io::Metafield<legal_table, std::uint32_t> th{&legal_table::th, "th", "%X"};
    qvo::io::Metafield<legal_table, std::uint32_t> bh{&legal_table::bh, "bh", "%X"};
};

legal_table_metaobject *get_metaobject(legal_table *);

} // namespace zor::device
