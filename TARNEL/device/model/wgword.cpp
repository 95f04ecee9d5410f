/*
 * Resets transmit items and keeps values that a reset restores out of the archive.
 */
#include "wgword.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(wgword)

wgword_metaobject::wgword_metaobject() : IMetaobjectImpl("wgword")
{
    add_fields({&wg_pw, &co_da});
}

void wgword::reset()
{
    wg_pw = 1;
    co_da = 0;
}

void wgword::save(qvo::io::IArchiveNode *node)
{
    wgword_metaobject *mo = get_metaobject(this);
    qvo::io::skip_guard skips;
    skips.skip(mo->wg_pw, wg_pw == 1);
    // With wg_pw 0, a co_da of 0x1234 is left out and reads back as 0.
    skips.skip(mo->co_da, !(co_da != 0 && (wg_pw & 1u) != 0));
    ISerializableImplBase::save(node);
}

} // namespace zor::device
