#include "numbertext.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvo::io {

namespace {

const char *const kDefaultFormat = "%d";

struct Conversion
{
    std::size_t start = 0; // index of '%'
    std::size_t end = 0;   // one past the conversion letter
    int width = 0;         // 0: none
    char letter = 'd';
    bool valid = false;
};

// Finds the single integer conversion of format; "%%" is literal text.
Conversion parse_format(const char *format)
{
    Conversion c;
    const std::size_t n = std::strlen(format);
    int found = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < n && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && std::strchr("-+ #0", format[j]))
            ++j;
        int width = 0;
        bool widthGiven = false;
        // scanf has no flags: it reads "%04X" as a field width of 4, and
        // so does this scanner, since the '0' flag is skipped above.
        while (j < n && std::isdigit(static_cast<unsigned char>(format[j]))) {
            if (width < 1000)
                width = width * 10 + (format[j] - '0');
            widthGiven = true;
            ++j;
        }
        if (j >= n || !std::strchr("diuxXo", format[j]))
            return Conversion{};
        ++found;
        c.start = i;
        c.end = j + 1;
        c.width = widthGiven ? width : 0;
        c.letter = format[j];
        i = j;
    }
    c.valid = found == 1 && c.width < 40;
    return c;
}

int base_of(char letter)
{
    switch (letter) {
    case 'x':
    case 'X':
        return 16;
    case 'o':
        return 8;
    case 'i':
        return 0;
    default:
        return 10;
    }
}

bool is_space(char ch)
{
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

// Matches the literal text of a format against the text as scanf does:
// white space in the format matches any amount of white space.
bool match_literal(const char *format, std::size_t from, std::size_t to, const std::string &text, std::size_t &pos)
{
    for (std::size_t i = from; i < to; ++i) {
        const char f = format[i];
        if (is_space(f)) {
            while (pos < text.size() && is_space(text[pos]))
                ++pos;
            continue;
        }
        if (f == '%')
            ++i; // "%%"
        if (pos >= text.size() || text[pos] != f)
            return false;
        ++pos;
    }
    return true;
}

} // namespace

bool is_integer_format(const char *format)
{
    return format && parse_format(format).valid;
}

std::string number_to_string(std::int32_t value, const char *format)
{
    if (!is_integer_format(format))
        format = kDefaultFormat;
    char buffer[64];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    // The unsigned conversions get an unsigned argument of the same bits.
    const char letter = parse_format(format).letter;
    const bool isUnsigned = letter == 'u' || letter == 'x' || letter == 'X' || letter == 'o';
    const int n = isUnsigned ? std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value))
                             : std::snprintf(buffer, sizeof buffer, format, value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (n < 0)
        return std::string();
    return std::string(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
}

std::int64_t string_to_number(const std::string &text, const char *format)
{
    if (!is_integer_format(format))
        format = kDefaultFormat;
    const Conversion c = parse_format(format);

    std::size_t pos = 0;
    if (!match_literal(format, 0, c.start, text, pos))
        return 0;
    while (pos < text.size() && is_space(text[pos]))
        ++pos;
    std::size_t length = text.size() - pos;
    if (c.width > 0 && std::size_t(c.width) < length)
        length = std::size_t(c.width);
    const std::string field = text.substr(pos, length);
    if (field.empty() || is_space(field[0]))
        return 0;

    char *end = nullptr;
    long long value = std::strtoll(field.c_str(), &end, base_of(c.letter));
    if (end == field.c_str())
        return 0;
    // Out-of-range text saturates instead of being undefined; the caller
    // keeps the low bits of its width.
    return static_cast<std::int64_t>(value);
}

} // namespace qvo::io
