/*
 * Gives the trace filter its default state and describes its fields to the serialisation
 * framework. The default constructors delegate to reset(), so a new object and a reset one agree,
 * and the defaults let every message through. Copying a CommandWordFilter goes through its
 * assignment operator, which the copy constructor shares.
 */
#include "mtfilter.h"

#include <algorithm>
#include <iterator>

// Both metaobjects are built before main(), so the user-interface thread
// only ever reads them.
QVO_IO_DEFINE_METAOBJECT(CommandWordFilter)
QVO_IO_DEFINE_METAOBJECT(MtFilter)

CommandWordFilter_metaobject::CommandWordFilter_metaobject() : IMetaobjectImpl("CommandWordFilter")
{
    add_fields({&rt, &tx, &sa, &wc});
}

CommandWordFilter::CommandWordFilter()
{
    reset();
}

CommandWordFilter::CommandWordFilter(const CommandWordFilter &other) : ISerializableImpl(other)
{
    *this = other;
}

CommandWordFilter &CommandWordFilter::operator=(const CommandWordFilter &other)
{
    ISerializableImpl::operator=(other);
    // Built-in arrays cannot be assigned as a whole, so the tables are copied entry by entry; a
    // table added to the class has to be added here too.
    std::copy(std::begin(other.rt), std::end(other.rt), std::begin(rt));
    std::copy(std::begin(other.tx), std::end(other.tx), std::begin(tx));
    std::copy(std::begin(other.sa), std::end(other.sa), std::begin(sa));
    std::copy(std::begin(other.wc), std::end(other.wc), std::begin(wc));
    return *this;
}

void CommandWordFilter::reset()
{
    std::fill(std::begin(rt), std::end(rt), true);
    std::fill(std::begin(tx), std::end(tx), true);
    std::fill(std::begin(sa), std::end(sa), true);
    std::fill(std::begin(wc), std::end(wc), true);
}

MtFilter_metaobject::MtFilter_metaobject() : IMetaobjectImpl("MtFilter")
{
    add_fields({&enable_filter, &errors_only, &check_channel, &chA, &chB, &check_format, &accept_formats,
                &check_command_word, &command_word_filter, &check_status_bits, &status_bits, &additional});
}

MtFilter::MtFilter()
{
    reset();
}

void MtFilter::reset()
{
    enable_filter = false;
    errors_only = false;
    check_channel = false;
    chA = true;
    chB = true;
    check_format = false;
    std::fill(std::begin(accept_formats), std::end(accept_formats), true);
    check_command_word = false;
    command_word_filter.resize(1);
    // resize(1) keeps an element 0 that is already there, edits included; this call is what sets
    // its tables back to true.
    command_word_filter[0].reset();
    check_status_bits = false;
    status_bits = 0x07FF;
    additional = 0;
}
