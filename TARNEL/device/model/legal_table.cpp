/*
 * Keeps a rule type and one packed value whose layout depends on that type. set_value stores both,
 * while get_value unpacks by the type the caller passes, not by the stored one. A from-to rule can
 * be built in two calls, type 2 before type 3.
 */
#include "legal_table.h"

#include <cstdio>

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(legal_table)

legal_table_metaobject::legal_table_metaobject() : IMetaobjectImpl("legal_table")
{
    add_fields({&th, &bh});
}

void legal_table::reset()
{
    th = 0;
    bh = 32;
}

void legal_table::save(qvo::io::IArchiveNode *node)
{
    legal_table_metaobject *mo = get_metaobject(this);
    mo->th.set_skipped(false);
    mo->bh.set_skipped(false);
    ISerializableImplBase::save(node);
}

void legal_table::set_value(std::uint32_t type, std::uint32_t v)
{
    std::printf("SET_VALUE(%d, %u)\n", int(type), v);
    th = type;
    switch (type) {
    case 0:
        reset();
        break;
    case 1:
        std::printf("setting EXACTLY %d\n", int(v));
        bh = v;
        break;
    case 2:
        bh = (v & 0xFFu) << 16;
        break;
    case 3:
        // ORs into the value, so the type 2 step has to come first to clear the low byte: from 3
        // and to 10 give 0x30000, then 0x3000A.
        bh |= v & 0xFFu;
        break;
    case 4:
    case 5:
        std::printf("setting FROMTO/SET %x\n", v);
        bh = v;
        break;
    default:
        std::printf("ERROR: incorrect legal table type\n");
        break;
    }
}

std::uint32_t legal_table::get_value(std::uint32_t type) const
{
    switch (type) {
    case 0:
        return th == 0 ? 1 : 0;
    case 1:
        return bh;
    case 2:
        return bh >> 16;
    case 3:
        return bh & 0xFFu;
    case 4:
    case 5:
        std::printf("zor::device::legal_table::get_value(SET) = %x\n", bh);
        return bh;
    default:
        std::printf("ERROR: incorrect legal table type\n");
        return 0;
    }
}

} // namespace zor::device
