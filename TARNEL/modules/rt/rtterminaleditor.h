#pragma once

#include "rt_section.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zor::device {
class CommonConfig;
class RtConfig;
class RtResponse;
} // namespace zor::device

// The responses of one terminal as its window edits them: which exist, adding
// and deleting one, what "Конфигурировать все ПА и КУ" adds, the separate
// mode-code set of subaddress 31 and the common timing every terminal takes.
// The configuration's tables are the one store of responses; the window's
// tree is built from them and names each response by its section and tag.
// Nothing here marks the configuration modified: the caller does.
class RtTerminalEditor
{
public:
    explicit RtTerminalEditor(zor::device::RtConfig &rt) : rt_(rt) {}

    // A response to be made: its section and the fields of its tag.
    struct NewResponse
    {
        RtSection section = RtSection::Receive;
        unsigned tx = 0;
        unsigned sa = 0;
        unsigned code = 0;
        // The tag field that names it within its section, and its shift.
        unsigned field() const { return isSubaddressSection(section) ? sa : code; }
        int shift() const { return isSubaddressSection(section) ? 5 : 0; }
    };

    // The response of a section with the tag; null when there is none.  A
    // subaddress-0 or -31 response made while mode commands were off and a
    // mode-code-0 response of the same direction share a tag: the section
    // tells them apart.
    zor::device::RtResponse *find(RtSection section, std::uint16_t tag) const;
    // A comparison made by exists(): the tag's field, its direction and
    // whether it is the one sought.
    using Comparison = std::function<void(unsigned field, unsigned tagTx, bool match)>;
    // Whether the section holds a response whose tag field (tag >> shift,
    // five bits) is value, in direction tx: the one rule of "already
    // exists", over the section's tags (tags()).  With a report, each
    // comparison is printed ("looking for ...") and told to it as it is
    // made.  Receive and transmit share a table, so only the direction
    // tells them apart.
    bool exists(RtSection section, unsigned value, int shift, unsigned tx, const Comparison &report = {}) const;
    // The report of "Конфигурировать все ПА и КУ": a line for the match or
    // for each comparison that is none.
    static Comparison configureAllReport(unsigned value, unsigned tx);

    // The tags of a section's responses in table order; receive and
    // transmit each take those of their direction.
    std::vector<std::uint16_t> tags(RtSection section) const;

    // What "Конфигурировать все ПА и КУ" offers, in the order it goes over
    // them: every subaddress (1 to 30, or 0 to 31 while mode commands are
    // off), received then transmitted; then, with mode commands on, every
    // defined mode command in its direction for subaddress 0 and, with the
    // separate set, for subaddress 31.  It adds those that do not exist,
    // asking exists() of each in turn with configureAllReport().
    std::vector<NewResponse> configureAllCandidates(bool modeCommandsOff) const;

    // Adds a new response (rt_response::newResponse with the status
    // word's gap) at the end of its section's table, making the table of
    // subaddress 31 when it has none; null for an unknown section.
    zor::device::RtResponse *add(const NewResponse &what, std::uint32_t gap);
    // What the new-item dialog asks for, by its type (the section as
    // rt_response::sectionOfType gives it), added as add() does, the
    // new response's tag and status word printed; null, with a line saying
    // so, for an unknown type.
    zor::device::RtResponse *addOfType(unsigned type, unsigned tx, unsigned sa, unsigned code, std::uint32_t gap);
    // The new-item dialog's type of a section's responses.
    static unsigned typeOfSection(RtSection section);
    // The section that lists a response of a table (named by a section of
    // it): receive and transmit share a table, the tag's direction
    // tells them apart.
    static RtSection listedSection(RtSection tableSection, std::uint16_t tag);
    // The fields of a tag, one a line, as the tree is built.
    static void printTag(std::uint16_t tag);
    // Deletes the section's response with the tag; false when there is none.
    bool remove(RtSection section, std::uint16_t tag);

    // The separate mode-code set of subaddress 31.  Switched on with
    // copySubaddress0, it gets a copy of every mode-code response of
    // subaddress 0, in the order the window lists them (defined mode codes
    // before reserved ones, each by code, receive before transmit), tagged
    // for subaddress 31 (no table is made when there is none to copy);
    // switched off, its table is dropped.  Without copySubaddress0 a table
    // the configuration holds stays as it is.
    void setSeparateSubaddress31(bool on, bool copySubaddress0);
    // The order in which the window lists the mode-code responses of a
    // section: defined mode codes first, then by code, receive before
    // transmit; true when a comes before b.
    static bool listedBefore(std::uint16_t a, std::uint16_t b);

    // Every terminal works with the common minimum pause and response
    // timeout: a terminal set to its own takes the common values over.  True
    // when the configuration changed.
    bool adoptCommonTiming(const zor::device::CommonConfig &common);
    // The terminal's pause before its status word (0.25 us ticks), its gap
    // written into every response's status word.
    void setPause(std::uint32_t ticks);
    // A terminal just added gets at least the common minimum pause, and never
    // less than 6 us (rt_response::pauseFloor); the responses keep their
    // gaps.  True when the pause was raised.
    bool raisePauseToFloor(std::uint32_t commonMinPause);

private:
    zor::device::RtConfig &rt_;
};
