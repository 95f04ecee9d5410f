#pragma once

// What the viewer did to the simulated module, read back from the platform's
// journal of 16-bit accesses: one-word memory reads and writes (address
// register, data register, strobe in mez_cmd) and plain register words.

#include <platform/sim.h>

#include <cstdint>
#include <vector>

namespace viewertest {

constexpr const char *kResource = "VXI0::5::INSTR";

struct MemoryAccess
{
    bool write = false;
    uint32_t address = 0;
    uint32_t value = 0; // the word written; 0 for a read

    bool operator==(const MemoryAccess &o) const
    {
        return write == o.write && address == o.address && value == o.value;
    }
};

// Byte offsets of the halves of acntrl_1 (13), acntrl_2 (14) and of mez_cmd.
constexpr uint32_t kAddrLow = 26, kAddrHigh = 58, kDataLow = 28, kDataHigh = 60, kMezCmd = 34;
constexpr uint16_t kReadStrobe = 0x0080, kWriteStrobe = 0x0800;

inline std::vector<MemoryAccess> memoryAccesses()
{
    std::vector<MemoryAccess> out;
    uint32_t address = 0, data = 0;
    for (const zorsim::JournalEntry &e : zorsim::journal()) {
        if (e.kind != zorsim::JournalEntry::Write16 || e.status < 0)
            continue;
        switch (e.offset) {
        case kAddrLow:
            address = (address & 0xFFFF0000u) | e.value;
            break;
        case kAddrHigh:
            address = (address & 0xFFFFu) | uint32_t(e.value) << 16;
            break;
        case kDataLow:
            data = (data & 0xFFFF0000u) | e.value;
            break;
        case kDataHigh:
            data = (data & 0xFFFFu) | uint32_t(e.value) << 16;
            break;
        case kMezCmd:
            if (e.value & kWriteStrobe)
                out.push_back({true, address, data});
            if (e.value & kReadStrobe)
                out.push_back({false, address, 0});
            break;
        default:
            break;
        }
    }
    return out;
}

inline std::vector<MemoryAccess> memoryWrites()
{
    std::vector<MemoryAccess> out;
    for (const MemoryAccess &a : memoryAccesses())
        if (a.write)
            out.push_back(a);
    return out;
}

inline std::vector<uint32_t> memoryReads()
{
    std::vector<uint32_t> out;
    for (const MemoryAccess &a : memoryAccesses())
        if (!a.write)
            out.push_back(a.address);
    return out;
}

// Byte offsets of every 16-bit access of the kind, in order.
inline std::vector<uint32_t> accessedOffsets(zorsim::JournalEntry::Kind kind)
{
    std::vector<uint32_t> out;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        if (e.kind == kind)
            out.push_back(e.offset);
    return out;
}

} // namespace viewertest

#include <QString>
#include <QTest>

namespace QTest {
// Shows the accesses when a comparison fails.
template<>
inline char *toString(const std::vector<viewertest::MemoryAccess> &accesses)
{
    QString text;
    for (const viewertest::MemoryAccess &a : accesses)
        text += QStringLiteral("%1 %2=%3; ")
                    .arg(a.write ? "write" : "read")
                    .arg(a.address, 8, 16, QLatin1Char('0'))
                    .arg(a.value, 8, 16, QLatin1Char('0'));
    return qstrdup(text.toLatin1().constData());
}
} // namespace QTest
