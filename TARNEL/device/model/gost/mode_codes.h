#pragma once
// The fifteen defined mode codes of the bus with their Russian and English
// names.  Codes 9..15 and 22..31 are reserved and have no entry.
//
// The Russian names are 8-bit texts in Windows-1251, as every other Russian
// text of the bus-controller, terminal and monitor code; the user interface
// converts them with fromCp1251.  The English names are plain ASCII.
// Plain C++, no Qt.

#include <cstddef>
#include <cstdint>

namespace gost {

struct ModeCodeInfo
{
    std::uint8_t code;         // mode code, 0..31
    std::uint8_t tr;           // T/R bit the command word must carry (1: transmit)
    std::uint8_t data_word;    // the mode command carries a data word
    std::uint8_t broadcast;    // the command may be broadcast
    const char *name_ru;       // full Russian name (Windows-1251)
    const char *short_name_ru; // short Russian name (Windows-1251) or null
    const char *name_en;       // English name; never null, may be empty

    // Carries a data word that the terminal receives (codes 17, 20, 21).
    bool receives_data() const { return data_word != 0 && tr == 0; }
};

constexpr std::size_t kModeCodeCount = 15;

// The table in code order: 0..8, then 16..21.
extern const ModeCodeInfo mode_code_table[kModeCodeCount];

// The entry for a mode code (only the low 8 bits of `code` count), or null
// when the code is reserved.
const ModeCodeInfo *find_mode_code(unsigned code);

// The full Russian names of the table, in table order (kModeCodeCount
// pointers).  Safe to call from any thread.
const char *const *mode_code_names();

} // namespace gost
