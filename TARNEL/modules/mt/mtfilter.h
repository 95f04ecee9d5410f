#pragma once
// The operator's trace filter: the conditions under which a monitored
// message is shown by a filtered view or found by a search.  Filters live in
// memory only, one per viewer and one per search step; the metaobjects make
// them serialisable objects of the framework all the same, so that dialogs
// and tests can walk and copy them field by field.

#include "serialization.h"

#include <QtGlobal>

#include <vector>

// Accepted command-word fields.  Each array is indexed by the field's value
// in the command word.
class CommandWordFilter : public qvo::io::ISerializableImpl<CommandWordFilter>
{
public:
    CommandWordFilter();
    CommandWordFilter(const CommandWordFilter &other);
    CommandWordFilter &operator=(const CommandWordFilter &other);
    ~CommandWordFilter() override = default;

    // Every entry of every table true.
    void reset() override;

    // Terminal address, bits 15..11.
    bool rt[32];
    // Bit 10: entry 0 receive, entry 1 transmit.
    bool tx[2];
    // Subaddress, bits 9..5 (0 and 31 mark mode commands).
    bool sa[32];
    // Word count or mode code, bits 4..0 (0 stands for 32 words).
    bool wc[32];
};

class CommandWordFilter_metaobject : public qvo::io::IMetaobjectImpl<CommandWordFilter>
{
public:
    CommandWordFilter_metaobject();

    template<std::size_t N>
    using BoolArray = qvo::io::Metafield<CommandWordFilter, bool[N], qvo::io::ArrayType<bool[N]>>;

    BoolArray<32> rt{&CommandWordFilter::rt, "RT"};
    BoolArray<2> tx{&CommandWordFilter::tx, "TX"};
    BoolArray<32> sa{&CommandWordFilter::sa, "SA"};
    BoolArray<32> wc{&CommandWordFilter::wc, "WC"};
};

CommandWordFilter_metaobject *get_metaobject(CommandWordFilter *);

// The whole condition.  Each test applies only while its switch is set; a
// message passes when it passes every test that applies.
class MtFilter : public qvo::io::ISerializableImpl<MtFilter>
{
public:
    MtFilter();
    MtFilter(const MtFilter &) = default;
    MtFilter &operator=(const MtFilter &) = default;
    ~MtFilter() override = default;

    // The defaults below; the vector becomes one fresh table, so tables
    // edited before are reset as well.
    void reset() override;

    // The viewer shows only what passes; clear: every message.
    bool enable_filter = false;
    // Only messages with at least one error flag pass.
    bool errors_only = false;
    // The bus of the first word is tested against chA and chB.
    bool check_channel = false;
    bool chA = true;
    bool chB = true;
    // The format is tested against accept_formats (gost::MessageFormat 0..10).
    bool check_format = false;
    bool accept_formats[11];
    // The command word(s) are tested against element 0 of
    // command_word_filter; an empty vector accepts every command word.
    bool check_command_word = false;
    std::vector<CommandWordFilter> command_word_filter;
    // A message passes when a tested response status word has one of these
    // bits set; 0x07FF covers the eleven flag bits.
    bool check_status_bits = false;
    quint16 status_bits = 0x07FF;
    // Messages before and after each passing one that the filtered view
    // keeps as well.
    quint32 additional = 0;
};

class MtFilter_metaobject : public qvo::io::IMetaobjectImpl<MtFilter>
{
public:
    MtFilter_metaobject();

    using Bool = qvo::io::Metafield<MtFilter, bool>;

    Bool enable_filter{&MtFilter::enable_filter, "enable_filter"};
    Bool errors_only{&MtFilter::errors_only, "errors_only"};
    Bool check_channel{&MtFilter::check_channel, "check_channel"};
    Bool chA{&MtFilter::chA, "chA"};
    Bool chB{&MtFilter::chB, "chB"};
    Bool check_format{&MtFilter::check_format, "check_format"};
    qvo::io::Metafield<MtFilter, bool[11], qvo::io::ArrayType<bool[11]>> accept_formats{&MtFilter::accept_formats,
                                                                                        "accept_formats"};
    Bool check_command_word{&MtFilter::check_command_word, "check_command_word"};
    qvo::io::Metafield<MtFilter, std::vector<CommandWordFilter>, qvo::io::ContainerType<CommandWordFilter>>
        command_word_filter{&MtFilter::command_word_filter, "command_word_filter"};
    Bool check_status_bits{&MtFilter::check_status_bits, "check_status_bits"};
    qvo::io::Metafield<MtFilter, quint16> status_bits{&MtFilter::status_bits, "status_bits", "%04X"};
    qvo::io::Metafield<MtFilter, quint32> additional{&MtFilter::additional, "additional"};
};

MtFilter_metaobject *get_metaobject(MtFilter *);
