#pragma once

#include "ISDConfig.h"
#include "IRtConfig.h"
#include "role_classes.h"
#include "rt_response_table.h"

#include <cstdint>

namespace zor::device {

// One simulated remote terminal: its address, group-start membership,
// response timing and the three response tables (subaddresses; mode commands
// to subaddress 0, which also answer subaddress 31 unless differ00and31mc is
// set; mode commands to subaddress 31, present while that flag is set).
//
// A terminal is two QObjects: the ISDConfig part carries the modification
// signals, the IRtConfig part rtNumberChanged.
class RtConfig : public qvo::io::ISerializableImpl<RtConfig>,
                 public zor::core::ISDConfigImpl2<RtConfig, RtControl, RtWindow>,
                 public zor::core::IRtConfig
{
public:
    RtConfig();
    RtConfig(const RtConfig &) = delete;
    RtConfig &operator=(const RtConfig &) = delete;
    ~RtConfig() override;

    void reset() override;
    quint16 rt_number() const override { return RT_Number; }

    bool common_start = true;
    std::uint16_t RT_Number = 0;
    bool differ00and31mc = false;
    bool show_invalid_mc = false;
    std::uint32_t resp_pause = 16; // pause before the status word, 0.25 us
    std::uint32_t min_pqnr = 16;   // own minimum pause before a status word, 0.25 us
    bool min_pqnr_common = true;   // use the common min_pqnr instead
    std::uint16_t resp_tout = 14;  // own response timeout, us
    bool resp_tout_common = true;  // use the common resp_tout instead
    RtResponseTable responsies;
    RtResponseTable mc00responsies;
    RtResponseTable *mc31responsies = nullptr;
};

class RtConfig_metaobject : public qvo::io::IMetaobjectImpl<RtConfig>
{
public:
    RtConfig_metaobject();

    qvo::io::Metafield<RtConfig, bool> common_start{&RtConfig::common_start, "common_start"};
    qvo::io::Metafield<RtConfig, std::uint16_t> RT_Number{&RtConfig::RT_Number, "RT_Number"};
    qvo::io::Metafield<RtConfig, bool> differ00and31mc{&RtConfig::differ00and31mc, "differ00and31mc"};
    qvo::io::Metafield<RtConfig, bool> show_invalid_mc{&RtConfig::show_invalid_mc, "show_invalid_mc"};
    qvo::io::Metafield<RtConfig, std::uint32_t> resp_pause{&RtConfig::resp_pause, "resp_pause"};
    qvo::io::Metafield<RtConfig, std::uint32_t> min_pqnr{&RtConfig::min_pqnr, "min_pqnr"};
    qvo::io::Metafield<RtConfig, bool> min_pqnr_common{&RtConfig::min_pqnr_common, "min_pqnr_common"};
    qvo::io::Metafield<RtConfig, std::uint16_t> resp_tout{&RtConfig::resp_tout, "resp_tout"};
    qvo::io::Metafield<RtConfig, bool> resp_tout_common{&RtConfig::resp_tout_common, "resp_tout_common"};
    qvo::io::Metafield<RtConfig, RtResponseTable> responsies{&RtConfig::responsies, "responsies"};
    qvo::io::Metafield<RtConfig, RtResponseTable> mc00responsies{&RtConfig::mc00responsies, "mc00responsies"};
    qvo::io::Metafield<RtConfig, RtResponseTable *> mc31responsies{&RtConfig::mc31responsies, "mc31responsies"};
};

RtConfig_metaobject *get_metaobject(RtConfig *);

} // namespace zor::device
