#pragma once

#include "gost_formats.h"
#include "wgword.h"

#include <cstdint>
#include <vector>

namespace zor::device {

// One message of the bus controller's frame.  A value: copies share nothing.
class BcMessage : public qvo::io::ISerializableImpl<BcMessage>
{
public:
    BcMessage();
    BcMessage(const BcMessage &) = default;
    BcMessage &operator=(const BcMessage &) = default;
    ~BcMessage() override = default;

    void reset() override;
    // Leaves out gap 0, overlay and wait_1rt false and empty word lists.
    void save(qvo::io::IArchiveNode *node) override;

    // The first transmitted word: the first command word, else the first
    // data word, else null.
    wgword *first_word();

    std::uint32_t gap = 0; // interval before the message, 0.25 us
    bool chn = false;      // bus: set B, clear A
    bool overlay = false;
    bool wait_1rt = false; // wait for the transmitting terminal's response
    gost::MessageFormat format = gost::MF_NONE;
    std::vector<wgword> commandwords;
    std::vector<wgword> datawords;
};

class BcMessage_metaobject : public qvo::io::IMetaobjectImpl<BcMessage>
{
public:
    BcMessage_metaobject();

    qvo::io::Metafield<BcMessage, std::uint32_t> gap{&BcMessage::gap, "gap"};
    qvo::io::Metafield<BcMessage, bool> chn{&BcMessage::chn, "chn", "B A"};
    qvo::io::Metafield<BcMessage, bool> overlay{&BcMessage::overlay, "overlay"};
    qvo::io::Metafield<BcMessage, bool> wait_1rt{&BcMessage::wait_1rt, "wait_1rt"};
    qvo::io::Metafield<BcMessage, gost::MessageFormat> format{&BcMessage::format, "format"};
    qvo::io::Metafield<BcMessage, std::vector<wgword>> commandwords{&BcMessage::commandwords, "commandwords"};
    qvo::io::Metafield<BcMessage, std::vector<wgword>> datawords{&BcMessage::datawords, "datawords"};
};

BcMessage_metaobject *get_metaobject(BcMessage *);

} // namespace zor::device
