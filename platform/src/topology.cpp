// Topology text: which VXI instruments exist and which faults are injected.
// The format is described in platform/README.md.
#include "world.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace zorsim {
namespace detail {

namespace {

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool parseNumber(const std::string &text, uint64_t limit, uint64_t *value)
{
    // strtoull accepts a minus sign and wraps the value around, so signs are refused before it is
    // called.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    errno = 0;
    char *end = nullptr;
    // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8. Overflow shows up in
    // errno, which is why it is cleared first, and trailing characters leave end short of the
    // terminator.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > limit)
        return false;
    *value = v;
    return true;
}

// Accepts a status in signed or unsigned form: -1073807360 and 0xBFFF0000 give the same value.
bool parseStatus(const std::string &text, ViStatus *status)
{
    uint64_t v = 0;
    if (!text.empty() && text[0] == '-') {
        // The limit is the magnitude of the smallest 32-bit integer; the negation is done in 64
        // bits, where it cannot overflow.
        if (!parseNumber(text.substr(1), 0x80000000ull, &v))
            return false;
        *status = static_cast<ViStatus>(-static_cast<int64_t>(v));
    } else {
        if (!parseNumber(text, 0xFFFFFFFFull, &v))
            return false;
        *status = static_cast<ViStatus>(static_cast<uint32_t>(v));
    }
    // Zero is refused because an injected fault with VI_SUCCESS would not be a failure.
    return *status != VI_SUCCESS;
}

// Splits "key=value" words; false on a word without '=' or a repeated key.
bool splitPairs(std::istringstream &words, std::map<std::string, std::string> *pairs, std::string *why)
{
    std::string word;
    while (words >> word) {
        // The first '=' separates key and value, so a value may be empty or contain further '='
        // signs, while an empty key is an error.
        const auto eq = word.find('=');
        if (eq == std::string::npos || eq == 0) {
            *why = "expected key=value, found '" + word + "'";
            return false;
        }
        const std::string key = word.substr(0, eq);
        if (!pairs->emplace(key, word.substr(eq + 1)).second) {
            *why = "key '" + key + "' given twice";
            return false;
        }
    }
    return true;
}

bool parseInstrument(std::istringstream &words, InstrumentInfo *info, std::string *why)
{
    // The name is stored as written; its canonical form is used only for this check and for
    // finding duplicates in parseTopology.
    if (!(words >> info->name) || canonicalResource(info->name).empty()) {
        *why = "instrument needs a resource name such as VXI0::5::INSTR";
        return false;
    }
    std::map<std::string, std::string> pairs;
    if (!splitPairs(words, &pairs, why))
        return false;
    // Maps each numeric key to the field it fills, so a new one needs just an entry here. Fields
    // whose key is absent keep the value they had in info.
    const std::map<std::string, uint16_t *> numbers = {{"interface", &info->interfaceNumber},
                                                       {"crate", &info->crate},
                                                       {"slot", &info->slot},
                                                       {"la", &info->logicalAddress},
                                                       {"manufacturer", &info->manufacturer},
                                                       {"model", &info->modelCode},
                                                       {"revision", &info->revision}};
    for (const auto &pair : pairs) {
        if (pair.first == "mezzanines") {
            if (pair.second.size() != 4) {
                *why = "mezzanines needs four type characters (one per position, '-' for none)";
                return false;
            }
            for (unsigned p = 0; p < 4; ++p) {
                const char c = pair.second[p];
                if (!std::isgraph(static_cast<unsigned char>(c))) {
                    *why = "bad mezzanine type character";
                    return false;
                }
                // An empty position is stored as 0: "3--3" gives '3', 0, 0, '3'.
                info->mezzanines[p] = c == '-' ? 0 : c;
            }
            continue;
        }
        auto it = numbers.find(pair.first);
        if (it == numbers.end()) {
            *why = "unknown key '" + pair.first + "'";
            return false;
        }
        uint64_t v = 0;
        const uint64_t limit = pair.first == "revision" ? 15 : 0xFFFF;
        if (!parseNumber(pair.second, limit, &v)) {
            *why = "bad value '" + pair.second + "' for " + pair.first;
            return false;
        }
        *it->second = static_cast<uint16_t>(v);
    }
    return true;
}

bool parseFault(std::istringstream &words, Topology *topology, std::string *why)
{
    std::map<std::string, std::string> pairs;
    if (!splitPairs(words, &pairs, why))
        return false;
    ViStatus status = VI_ERROR_SYSTEM_ERROR;
    // count() is asked before each use of operator[], which would otherwise insert an empty entry
    // and make the key checks below see a key the line never had.
    if (pairs.count("status") && !parseStatus(pairs["status"], &status)) {
        *why = "bad status '" + pairs["status"] + "' (a non-zero number)";
        return false;
    }
    // A function key decides the kind of fault, so a line that also has offset is rejected as
    // containing an unknown key.
    if (pairs.count("function")) {
        CallRule rule;
        rule.function = pairs["function"];
        rule.status = status;
        uint64_t nth = 1;
        // Calls are numbered from 1, and without the key the first call is meant.
        if (pairs.count("call") && (!parseNumber(pairs["call"], 0xFFFFFFFFull, &nth) || nth == 0)) {
            *why = "bad call number '" + pairs["call"] + "'";
            return false;
        }
        rule.nth = static_cast<unsigned>(nth);
        if (pairs.count("repeat")) {
            const std::string r = pairs["repeat"];
            if (r != "yes" && r != "no") {
                *why = "repeat must be yes or no";
                return false;
            }
            rule.andLater = r == "yes";
        }
        // Runs before the rule is added, so a rejected line leaves no rule behind.
        for (const auto &pair : pairs)
            if (pair.first != "function" && pair.first != "call" && pair.first != "status" && pair.first != "repeat") {
                *why = "unknown key '" + pair.first + "' in a function fault";
                return false;
            }
        topology->callRules.push_back(rule);
        return true;
    }
    if (pairs.count("offset")) {
        OffsetRule rule;
        rule.status = status;
        uint64_t offset = 0;
        // The window is addressed in 16-bit words, so offsets are even and 62 is the last of 32
        // words.
        if (!parseNumber(pairs["offset"], 62, &offset) || offset % 2 != 0) {
            *why = "offset must be an even byte offset 0..62";
            return false;
        }
        rule.offset = static_cast<uint32_t>(offset);
        if (pairs.count("access")) {
            const std::string a = pairs["access"];
            if (a == "read")
                rule.access = Access::Read;
            else if (a == "write")
                rule.access = Access::Write;
            else if (a != "any") {
                *why = "access must be read, write or any";
                return false;
            }
        }
        for (const auto &pair : pairs)
            if (pair.first != "offset" && pair.first != "status" && pair.first != "access") {
                *why = "unknown key '" + pair.first + "' in an offset fault";
                return false;
            }
        topology->offsetRules.push_back(rule);
        return true;
    }
    *why = "fault needs function=NAME or offset=N";
    return false;
}

} // namespace

// Brings the spellings of a resource name to one form for comparison: "vxi::5" splits into VXI and
// 5, gains a board number and a suffix, and becomes "VXI0::5::INSTR". An empty result means the
// name is malformed.
std::string canonicalResource(const std::string &name)
{
    std::vector<std::string> parts;
    const std::string u = upper(name);
    size_t start = 0;
    for (;;) {
        const auto sep = u.find("::", start);
        parts.push_back(u.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos)
            break;
        start = sep + 2;
    }
    if (parts.size() < 2)
        return std::string();
    for (const auto &part : parts) {
        if (part.empty())
            return std::string();
        // The split consumes colons in pairs, so an odd one stays inside a part: "VXI0:::5" yields
        // ":5" and is refused here.
        for (char c : part)
            if (!std::isgraph(static_cast<unsigned char>(c)) || c == ':')
                return std::string();
    }
    // "VXI::5" and "VXI0::5::INSTR" name the same instrument.
    std::string &board = parts.front();
    // back() needs a non-empty part, which the loop above has ensured. The reference must not be
    // used after the push_back below, which may move the elements.
    if (!std::isdigit(static_cast<unsigned char>(board.back())))
        board += '0';
    if (parts.size() == 2 && parts.back() != "INSTR")
        parts.push_back("INSTR");
    std::string result;
    for (const auto &part : parts)
        result += (result.empty() ? "" : "::") + part;
    return result;
}

// Stops at the first bad line and reports its number. Entries from earlier lines are already in
// topology by then, so its content is complete only when true is returned.
bool parseTopology(const std::string &text, Topology *topology, std::string *error)
{
    std::istringstream lines(text);
    std::string line;
    unsigned number = 0;
    std::set<std::string> names;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number matches the line in the text.
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string directive;
        if (!(words >> directive))
            continue;
        std::string why;
        bool ok = false;
        if (directive == "instrument") {
            InstrumentInfo info;
            ok = parseInstrument(words, &info, &why);
            // Names are compared in canonical form, so "VXI::5" after "vxi0::5::instr" is reported
            // as listed twice.
            if (ok && !names.insert(canonicalResource(info.name)).second) {
                why = "instrument '" + info.name + "' listed twice";
                ok = false;
            }
            if (ok)
                topology->instruments.push_back(info);
        } else if (directive == "fault") {
            // parseFault adds the finished rule to topology itself, unlike parseInstrument, whose
            // result is added here after the duplicate check.
            ok = parseFault(words, topology, &why);
        } else {
            why = "unknown directive '" + directive + "' (instrument or fault)";
        }
        if (!ok) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace detail
} // namespace zorsim
