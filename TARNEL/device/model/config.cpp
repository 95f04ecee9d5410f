/*
 * Builds, clears and loads the module configuration, whose terminals are owned through raw
 * pointers and are deleted by reset, also on destruction.
 */
#include "config.h"

#include "config_check.h"
#include "owned_list.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(Config)

Config_metaobject::Config_metaobject() : IMetaobjectImpl("ZOR_CONFIG")
{
    add_fields({&rsname, &datetime, &common, &bc, &rt, &mt});
}

Config::Config() : bc(common), mt(common)
{
    reset();
}

Config::~Config()
{
    reset();
}

void Config::reset()
{
    rsname.clear();
    datetime.clear();
    common.reset();
    bc.reset();
    delete_all(rt);
    mt.reset();
}

void Config::load(qvo::io::IArchiveNode *node)
{
    {
        Config candidate;
        node->read_body(&candidate, metaobject());
        // If this throws, the scratch configuration's destructor deletes its terminals and the
        // load below is not reached.
        check_config(candidate);
    }
    ISerializableImplBase::load(node);
    drop_null_entries(rt);
}

} // namespace zor::device
