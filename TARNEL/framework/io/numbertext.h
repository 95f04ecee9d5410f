#pragma once

#include <cstdint>
#include <string>

namespace qvo::io {

// Integer <-> text conversion of the integer and enumeration atoms.
//
// Writing: the value, widened without sign to a 32-bit signed integer, is
// printed with the printf-style format (null: "%d").  Reading: the text is
// scanned as that format's conversion would scan it (leading white space,
// sign, "0x" for hexadecimal, the format's field width), without undefined
// behaviour for numbers out of range; the caller cuts the result to its width.
// A text that does not scan gives 0.
std::string number_to_string(std::int32_t value, const char *format);
std::int64_t string_to_number(const std::string &text, const char *format);

// Whether format holds exactly one integer conversion (flags, width, no
// length modifier) and is safe to hand to printf with one int.
bool is_integer_format(const char *format);

} // namespace qvo::io
