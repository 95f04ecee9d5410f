#pragma once

#include "rt_section.h"
#include "rt_tables.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zor::device {
class RtConfig;
class RtResponse;
class RtResponseTable;
class wgword;
} // namespace zor::device

// The rules by which the terminal window edits a response, kept apart from
// the window so that they can be checked without one: the rt_des fields the
// editors' boxes stand for, the data-word count and its defaults, the words'
// control words after a reset, what a new response starts with, and the
// sections and tags of a terminal's responses.  The window reads the
// widgets, calls in and shows the result; nothing here marks the
// configuration modified, the caller does that from the returned change.
namespace rt_response {

// Field selectors: 31 minus the rt_des bit of a one-bit field (WA
// excepted), DW_COU the count in bits 0-5, BRWARX the response's brwarx
// flag.  The terminal window's selectors carry the same numbers.
enum Field {
    BRWARX = -1,
    WA = 8,
    COM_ILLEGAL = 14,
    LEGAL_TABLE = 15,
    SW_DIS = 16,
    WRONG_CH = 17,
    LCMD_DW = 18,
    SWB_SAV = 19,
    DBCA_BCSTART = 24,
    DBCA = 25,
    DW_COU = 26
};

// rt_des: the count field and its value for "taken from the command
// word"; the flags that fix the count (dbca: none, lcmd_dw: one word).
constexpr std::uint32_t kCountField = rt_tables::kDesCountBits;
constexpr std::uint32_t kCountFromCommand = 63;
constexpr std::uint32_t kDbca = 1u << 6;
constexpr std::uint32_t kSwbSav = 1u << 12;
constexpr std::uint32_t kLcmdDw = 1u << 13;

// Whether a selector names one of the fields.
bool knownField(int selector);

// How many data words a response sends by default, for its rt_des in a
// section with its entry tag: none with dbca, one with lcmd_dw, else none
// received, 32 transmitted, one for a transmitted mode command 16-31.
int defaultWordCount(std::uint32_t rtDes, RtSection section, std::uint16_t tag);
// The count editor of a response: the count shown (the default while it
// comes from the command word) and whether it is taken from the command.
int shownWordCount(std::uint32_t rtDes, int defaultCount);
bool countFromCommand(std::uint32_t rtDes);
// dbca and lcmd_dw fix the count: the "from the command" box is locked.
bool countLocked(std::uint32_t rtDes);
// A count typed into the count editor applies when it differs from the
// number of data words or from the count field: a file may hold a count
// that is not the number of its words.
bool typedCountApplies(int typed, int words, std::uint32_t rtDes);

// A word's control words after "Сбросить": word_pause on, the counts and
// gap limit off, a data word counted from the segment's start with no
// gap, a status word with the terminal's gap and its value rebuilt from
// the address alone; the coding bit of its kind, nothing above bit 16.
void resetWordCode(zor::device::wgword &word, bool dataWord, std::uint32_t gap, unsigned rtNumber);
// The status word's coding word with bits 0-15 rebuilt from the address
// alone and the rest as given: the first step of resetWordCode, before the
// coding bit is set.
std::uint32_t addressedStatusCode(std::uint32_t coDa, unsigned rtNumber);

// The section a new response of a dialog type goes to; none for an
// unknown type.
std::optional<RtSection> sectionOfType(unsigned type);
// A new response: its tag, the status word reset for the terminal with
// its gap, rt_des for its kind (a subaddress takes its count from the
// command and sends its status word as configured; a mode command sends
// the word its code carries, code 18 the last command word) and its
// default data words.
zor::device::RtResponse newResponse(unsigned rt, RtSection section, unsigned tx, unsigned sa, unsigned code,
                                    std::uint32_t gap);
// The subaddress-31 twin of a mode-code response of subaddress 0.
zor::device::RtResponse subaddress31Copy(const zor::device::RtResponse &response);
// Whether a tag's field (tag >> shift, five bits) is value in direction tx.
bool tagMatches(std::uint16_t tag, unsigned value, int shift, unsigned tx);

// The table that holds a section's responses (receive and transmit share
// one); null for mode codes of subaddress 31 while there are none, and
// for an unknown section.
zor::device::RtResponseTable *sectionTable(zor::device::RtConfig &rt, RtSection section);
// Whether a mode-code tag is a defined mode command in its direction
// (the others are reserved and sorted after them).
bool isDefinedModeCode(std::uint16_t tag);
// A tag moved to another terminal address (five bits).
std::uint16_t retagged(std::uint16_t tag, unsigned address);
// Moves every response to the new address: its tag, and its status word's
// address where that was the old one (a status word edited to another
// address keeps it).
void renumber(zor::device::RtConfig &rt, unsigned oldAddress, unsigned newAddress);
// The highest address the terminal's address editor offers: 30, or 31
// while broadcasts are off, and never below the terminal's own (a file
// may hold 31 with broadcasts on).
int addressLimit(bool broadcastsOff, unsigned current);

// Writes the gap into every response's status word.
void applyGapToAll(zor::device::RtConfig &rt, std::uint32_t gap);
// Microseconds as typed to the pause's ticks of 0.25 us, the fraction dropped.
std::uint32_t pauseTicks(double microseconds);
// The pause a terminal just added gets at least: the common minimum, and
// never less than 6 us.
std::uint32_t pauseFloor(std::uint32_t commonMinPause);

// Which flag boxes of the editors can be used, from the boxes' states and
// the section of the response shown.
struct FlagsInput
{
    bool swDis = false;
    bool dbca = false;
    bool comIllegal = false;
    bool lcmdDw = false;
    bool wa = false;
    bool modeCode = false;
    bool receive = false;
};
struct FlagsState
{
    bool dbcaEnabled = false;
    bool dbcaBcstartEnabled = false;
    bool comIllegalEnabled = false;
    bool lcmdDwEnabled = false;
    bool nSwbSavEnabled = false;
    bool wrongChEnabled = false;
    bool legalTableEnabled = false;
    bool waVisible = false;
    bool waEnabled = false;
    bool brwarxVisible = false;
    bool brwarxEnabled = false;
};
FlagsState flagsState(const FlagsInput &in);

} // namespace rt_response

// The edits of one response's fields and words; true when one changed
// something.
class RtResponseEditor
{
public:
    explicit RtResponseEditor(zor::device::RtResponse &response) : response_(response) {}

    // The field's value; none for an unknown selector.
    std::optional<int> field(int selector) const;
    // Stores value in the field (one-bit fields take its bit 0, DW_COU its
    // bits 0-5, BRWARX whether it is non-zero); true when the field changed.
    // An unknown selector changes nothing.
    bool setField(int selector, int value);

    // Resizes the data words to n; added words get the data-word defaults.
    // True when the number changed.
    bool resizeWords(int n);
    // Copies every word that differs from bits 0-15 of its co_da into them;
    // true when one did.  Extra words on either side are left alone.
    bool storeWordValues(const std::vector<unsigned short> &words);
    // Bits 0-15 of the status word's co_da.
    void setStatusWordValue(std::uint16_t value);

private:
    zor::device::RtResponse &response_;
};
