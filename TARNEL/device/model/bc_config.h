#pragma once

#include "ISDConfig.h"
#include "bc_message.h"
#include "role_classes.h"

#include <cstdint>
#include <vector>

namespace zor::device {

class CommonConfig;

// The bus controller's run settings and its frame.  min_pause and
// response_timeout follow the common configuration it is built with (its
// owning Config's) while their use-common flags are set (see the effective
// getters).
class BcConfig : public qvo::io::ISerializableImpl<BcConfig>,
                 public zor::core::ISDConfigImpl2<BcConfig, BcControl, BcWindow>
{
public:
    // common is the configuration whose values the use-common flags follow;
    // it outlives this one (the owning Config holds both).
    explicit BcConfig(const CommonConfig &common);
    BcConfig(const BcConfig &) = delete;
    BcConfig &operator=(const BcConfig &) = delete;
    ~BcConfig() override;

    // The defaults; deletes every message.
    void reset() override;
    // Leaves out min_pause and response_timeout while they follow the common
    // configuration, and period_high when it is 0.
    void save(qvo::io::IArchiveNode *node) override;
    // After reading, the values that follow the common configuration take
    // its current values; "NULL" message entries are dropped.
    void load(qvo::io::IArchiveNode *node) override;

    // With min_pause_common set, copies the common min_pqnc into min_pause
    // first.  0.25 us units.
    std::uint32_t effective_min_pause();
    // With response_timeout_common set, copies the common resp_tout into
    // response_timeout first.  Microseconds.
    std::uint16_t effective_response_timeout();
    // The effective minimum pause less 2 us (8 units), not below 0.
    std::uint32_t min_pause_gap();
    // The effective response timeout less 2 us, not below 0.
    std::uint16_t response_timeout_gap();
    std::uint64_t full_period() const;
    void set_period(std::uint64_t microseconds);

    bool common_start = true;
    bool deferred_start = false;
    std::uint32_t repeat = 1;      // 0 without limit, N: N executions
    std::uint32_t period = 0;      // frame period, us, low 32 bits
    std::uint32_t period_high = 0; // high 32 bits
    std::uint32_t min_pause = 16;  // 0.25 us
    bool min_pause_common = true;
    std::uint16_t response_timeout = 14; // us
    bool response_timeout_common = true;
    std::vector<BcMessage *> messages; // owned, never null

private:
    const CommonConfig &common_config;
};

class BcConfig_metaobject : public qvo::io::IMetaobjectImpl<BcConfig>
{
public:
    BcConfig_metaobject();

    qvo::io::Metafield<BcConfig, bool> common_start{&BcConfig::common_start, "common_start"};
    qvo::io::Metafield<BcConfig, bool> deferred_start{&BcConfig::deferred_start, "deferred_start"};
    qvo::io::Metafield<BcConfig, std::uint32_t> repeat{&BcConfig::repeat, "repeat"};
    qvo::io::Metafield<BcConfig, std::uint32_t> period{&BcConfig::period, "period"};
    qvo::io::Metafield<BcConfig, std::uint32_t> period_high{&BcConfig::period_high, "period_high"};
    qvo::io::Metafield<BcConfig, std::uint32_t> min_pause{&BcConfig::min_pause, "min_pause"};
    qvo::io::Metafield<BcConfig, bool> min_pause_common{&BcConfig::min_pause_common, "min_pause_common"};
    qvo::io::Metafield<BcConfig, std::uint16_t> response_timeout{&BcConfig::response_timeout, "response_timeout"};
    qvo::io::Metafield<BcConfig, bool> response_timeout_common{&BcConfig::response_timeout_common,
                                                               "response_timeout_common"};
    qvo::io::Metafield<BcConfig, std::vector<BcMessage *>> messages{&BcConfig::messages, "messages"};
};

BcConfig_metaobject *get_metaobject(BcConfig *);

} // namespace zor::device
