/*
 * Sets, writes and inspects one bus-controller message. The metaobject lists the fields for the
 * archive, and save leaves out fields that still hold what reset gives them.
 */
#include "bc_message.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(BcMessage)

BcMessage_metaobject::BcMessage_metaobject() : IMetaobjectImpl("BcMessage")
{
    add_fields({&gap, &chn, &overlay, &wait_1rt, &format, &commandwords, &datawords});
}

BcMessage::BcMessage()
{
    reset();
}

void BcMessage::reset()
{
    gap = 0;
    chn = false;
    overlay = false;
    wait_1rt = false;
    format = gost::MF_NONE;
    commandwords.clear();
    datawords.clear();
}

void BcMessage::save(qvo::io::IArchiveNode *node)
{
    BcMessage_metaobject *mo = get_metaobject(this);
    qvo::io::skip_guard skips;
    // Gap 0 is left out, gap 40 is written. chn and format get no skip here, so bus A and format 0
    // are not left out by this guard.
    skips.skip(mo->gap, gap == 0);
    skips.skip(mo->overlay, !overlay);
    skips.skip(mo->wait_1rt, !wait_1rt);
    skips.skip(mo->commandwords, commandwords.empty());
    skips.skip(mo->datawords, datawords.empty());
    ISerializableImplBase::save(node);
}

wgword *BcMessage::first_word()
{
    // The pointer leads into the vector itself, so growing or clearing that list makes it invalid.
    if (!commandwords.empty())
        return &commandwords.front();
    if (!datawords.empty())
        return &datawords.front();
    return nullptr;
}

} // namespace zor::device
