/*
 * Converts string and boolean fields between their value in memory and their text. A boolean's
 * format is split once, in init, into the two texts that the later conversions return or compare
 * with.
 */
#include "atomtypes.h"

#include <cstring>

namespace qvo::io {

std::string AtomTypeString::to_string(const void *address) const
{
    return *static_cast<const std::string *>(address);
}

void AtomTypeString::from_string(void *address, const std::string &text) const
{
    *static_cast<std::string *>(address) = text;
}

void AtomTypeBool::init(const char *fmt, bool attribute)
{
    AtomType::init(fmt, attribute);
    true_text.clear();
    false_text.clear();
    if (!format)
        return;
    // A format without a space is taken as the text for true alone.
    const char *space = std::strchr(format, ' ');
    if (space) {
        true_text.assign(format, space);
        false_text.assign(space + 1);
    } else {
        // false_text stays empty here, so false is written as an empty text.
        true_text.assign(format);
    }
}

std::string AtomTypeBool::to_string(const void *address) const
{
    const bool value = *static_cast<const bool *>(address);
    if (format)
        return value ? true_text : false_text;
    return value ? "TRUE" : "FALSE";
}

void AtomTypeBool::from_string(void *address, const std::string &text) const
{
    // These three words read as true under any format, and the format's own true text is added to
    // them: with "1 0", both "1" and "YES" give true and "0" gives false.
    bool value = text == "TRUE" || text == "YES" || text == "ON";
    if (format && text == true_text)
        value = true;
    *static_cast<bool *>(address) = value;
}

} // namespace qvo::io
