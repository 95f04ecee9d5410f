#pragma once

#include "serialization.h"

#include <cstdint>

namespace zor::device {

// One item that the module transmits: wg_pw controls the transmission
// (bit 0 set: a word, clear: a pause only; bus, counters, gap before the
// word) and co_da carries the word value in bits 0-15 with its coding and
// error-injection control above.  The plain constructor gives 0 and 0;
// reset (and so every item read from a file) gives 1 and 0.
// co_da bit 16 (c_d): set, the word goes out with a command (status) word's
// sync; clear, with a data word's.
constexpr std::uint32_t kCoDaCommandSync = 1u << 16;

class wgword : public qvo::io::ISerializableImpl<wgword>
{
public:
    wgword() = default;
    wgword(const wgword &) = default;
    wgword &operator=(const wgword &) = default;
    ~wgword() override = default;

    void reset() override;
    // Leaves out wg_pw when it is 1, and co_da unless it is non-zero in an
    // item that transmits a word.
    void save(qvo::io::IArchiveNode *node) override;

    std::uint32_t &wg_pw_ref() { return wg_pw; }
    std::uint32_t &co_da_ref() { return co_da; }

    std::uint32_t wg_pw = 0;
    std::uint32_t co_da = 0;
};

class wgword_metaobject : public qvo::io::IMetaobjectImpl<wgword>
{
public:
    wgword_metaobject();

    qvo::io::Metafield<wgword, std::uint32_t> wg_pw{&wgword::wg_pw, "wg_pw", "%X"};
    qvo::io::Metafield<wgword, std::uint32_t> co_da{&wgword::co_da, "co_da", "%X"};
};

wgword_metaobject *get_metaobject(wgword *);

} // namespace zor::device
