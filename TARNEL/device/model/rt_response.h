#pragma once

#include "legal_table.h"
#include "wgword.h"

#include <QMetaType>

#include <cstdint>
#include <vector>

namespace zor::device {

// One answer of a simulated remote terminal: the command word it answers
// (entry_tag), the status word it sends back, its response flags (rt_des),
// its data words and the data-word counts it accepts.  A value: copies share
// nothing.
//
// rt_des: bits 0-5 data-word count (63: as the command word says), 6 switch
// the terminal off, 7 start the bus controller after that, 8 wrap-around,
// 12 no direct control of the status-word code, 13 send the last command
// word, 14 answer on the other bus, 15 do not answer, 16 legal_table in
// force, 17 illegal command.
class RtResponse : public qvo::io::ISerializableImpl<RtResponse>
{
public:
    RtResponse();
    RtResponse(const RtResponse &) = default;
    RtResponse &operator=(const RtResponse &) = default;
    ~RtResponse() override = default;

    void reset() override;

    std::uint32_t &rt_des_ref() { return rt_des; }

    std::uint16_t entry_tag = 0;
    wgword statusword;
    std::uint32_t rt_des = 0;
    std::vector<wgword> datawords;
    zor::device::legal_table legal_table;
    bool brwarx = false;
};

class RtResponse_metaobject : public qvo::io::IMetaobjectImpl<RtResponse>
{
public:
    RtResponse_metaobject();

    qvo::io::Metafield<RtResponse, std::uint16_t> entry_tag{&RtResponse::entry_tag, "entry_tag", "%X"};
    qvo::io::Metafield<RtResponse, wgword> statusword{&RtResponse::statusword, "statusword"};
    qvo::io::Metafield<RtResponse, std::uint32_t> rt_des{&RtResponse::rt_des, "rt_des", "%X"};
    qvo::io::Metafield<RtResponse, std::vector<wgword>> datawords{&RtResponse::datawords, "datawords"};
    qvo::io::Metafield<RtResponse, zor::device::legal_table> legal_table{&RtResponse::legal_table, "legal_table"};
    qvo::io::Metafield<RtResponse, bool> brwarx{&RtResponse::brwarx, "brwarx"};
};

RtResponse_metaobject *get_metaobject(RtResponse *);

} // namespace zor::device

Q_DECLARE_METATYPE(zor::device::RtResponse)
