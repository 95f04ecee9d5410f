#pragma once

#include "ISDConfig.h"
#include "role_classes.h"
#include "serialization.h"

#include <cstdint>

namespace zor::device {

class CommonConfig;

// The bus monitor's timing: minimum pauses before command and status words
// and the response timeout, each following the common configuration it is
// built with (its owning Config's) while its use-common flag is set.  Every
// field is always written.
class MtConfig : public qvo::io::ISerializableImpl<MtConfig>,
                 public zor::core::ISDConfigImpl2<MtConfig, MtControl, MtWindow>
{
public:
    // common is the configuration whose values the use-common flags follow;
    // it outlives this one (the owning Config holds both).
    explicit MtConfig(const CommonConfig &common);
    MtConfig(const MtConfig &) = delete;
    MtConfig &operator=(const MtConfig &) = delete;
    ~MtConfig() override = default;

    void reset() override;

    // Each copies the common value into the own field first while the
    // use-common flag is set, then returns the own field.
    std::uint32_t effective_min_pause_cw();
    std::uint32_t effective_min_pause_sw();
    std::uint16_t effective_response_timeout();

    bool common_start = true;
    std::uint32_t min_pause_cw = 16;     // 0.25 us
    bool min_pause_cw_common = true;     // follow the common min_pqnc
    std::uint32_t min_pause_sw = 16;     // 0.25 us
    bool min_pause_sw_common = true;     // follow the common min_pqnr
    std::uint16_t response_timeout = 14; // us
    bool response_timeout_common = true; // follow the common resp_tout

private:
    const CommonConfig &common_config;
};

class MtConfig_metaobject : public qvo::io::IMetaobjectImpl<MtConfig>
{
public:
    MtConfig_metaobject();

    qvo::io::Metafield<MtConfig, bool> common_start{&MtConfig::common_start, "common_start"};
    qvo::io::Metafield<MtConfig, std::uint32_t> min_pause_cw{&MtConfig::min_pause_cw, "min_pause_cw"};
    qvo::io::Metafield<MtConfig, bool> min_pause_cw_common{&MtConfig::min_pause_cw_common, "min_pause_cw_common"};
    qvo::io::Metafield<MtConfig, std::uint32_t> min_pause_sw{&MtConfig::min_pause_sw, "min_pause_sw"};
    qvo::io::Metafield<MtConfig, bool> min_pause_sw_common{&MtConfig::min_pause_sw_common, "min_pause_sw_common"};
    qvo::io::Metafield<MtConfig, std::uint16_t> response_timeout{&MtConfig::response_timeout, "response_timeout"};
    qvo::io::Metafield<MtConfig, bool> response_timeout_common{&MtConfig::response_timeout_common,
                                                               "response_timeout_common"};
};

MtConfig_metaobject *get_metaobject(MtConfig *);

} // namespace zor::device
