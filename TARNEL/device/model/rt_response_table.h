#pragma once

#include "rt_response.h"

#include <vector>

namespace zor::device {

// The responses of one table of a remote terminal, in the order they were
// added; the first entry that matches a command wins.  Owns its responses;
// an entry is never null.
class RtResponseTable : public qvo::io::ISerializableImpl<RtResponseTable>
{
public:
    RtResponseTable();
    RtResponseTable(const RtResponseTable &) = delete;
    RtResponseTable &operator=(const RtResponseTable &) = delete;
    ~RtResponseTable() override;

    // Deletes every response and empties the table.
    void reset() override;
    // A "NULL" entry in a file (the writer never makes one) is dropped.
    void load(qvo::io::IArchiveNode *node) override;

    std::vector<RtResponse *> data;
};

class RtResponseTable_metaobject : public qvo::io::IMetaobjectImpl<RtResponseTable>
{
public:
    RtResponseTable_metaobject();

    qvo::io::Metafield<RtResponseTable, std::vector<RtResponse *>> data{&RtResponseTable::data, "data"};
};

RtResponseTable_metaobject *get_metaobject(RtResponseTable *);

} // namespace zor::device
