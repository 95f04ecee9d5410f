#pragma once

#include "bc_config.h"
#include "common_config.h"
#include "mt_config.h"
#include "rt_config.h"

#include <string>
#include <vector>

namespace zor::device {

// The whole configuration of one module: the root of its configuration file
// ("ZOR_CONFIG").  The order of rt is the order of the terminals everywhere.
class Config : public qvo::io::ISerializableImpl<Config>
{
public:
    Config();
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;
    ~Config() override;

    // The defaults; deletes every terminal.
    void reset() override;
    // Reads the file into a scratch configuration first and checks it
    // (check_config); only a file that passes is read into this one, so a
    // refused file leaves the configuration as it was.  "NULL" terminal
    // entries are dropped.
    void load(qvo::io::IArchiveNode *node) override;

    std::string rsname;   // carried through the file only
    std::string datetime; // carried through the file only
    CommonConfig common;  // before bc and mt, which follow it
    BcConfig bc;
    std::vector<RtConfig *> rt; // owned, never null
    MtConfig mt;
};

class Config_metaobject : public qvo::io::IMetaobjectImpl<Config>
{
public:
    Config_metaobject();

    qvo::io::Metafield<Config, std::string> rsname{&Config::rsname, "rsname"};
    qvo::io::Metafield<Config, std::string> datetime{&Config::datetime, "datetime"};
    qvo::io::Metafield<Config, CommonConfig> common{&Config::common, "common"};
    qvo::io::Metafield<Config, BcConfig> bc{&Config::bc, "bc"};
    qvo::io::Metafield<Config, std::vector<RtConfig *>> rt{&Config::rt, "rt"};
    qvo::io::Metafield<Config, MtConfig> mt{&Config::mt, "mt"};
};

Config_metaobject *get_metaobject(Config *);

} // namespace zor::device
