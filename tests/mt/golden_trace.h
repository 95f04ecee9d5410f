#pragma once
// A two-message trace written out by hand from the file layout.  The tests
// compare TraceFile's output with it and build broken variants from it.

#include "trace_test_util.h"

#include <QByteArray>

namespace tracetest::golden {

// Header: "ZORT", version 0x0101, info at 40, index records of 18 bytes,
// words from 56, reserved, start 1,700,000,000,123 ms, then index offset and
// count (filled in per case).
inline const char *const HEADER_HEAD = "5A4F5254 | 0101 | 2800 | 1200 | 3800 | 00000000 | 7B68E5CF8B010000";
// Info: size 16, min pauses 0x20 and 0x18 ticks, timeout 14 us, broadcast
// address disabled, mode codes on subaddresses 0/31.
inline const char *const INFO = "1000 | 20000000 | 18000000 | 0E000000 | 01 | 00";
// Message 0, bus A: command word 0x0822 with command sync, tick 0x10, latch
// 5; data word 0x1234, tick 0x24, latch 5.  Message 1, bus B: status word
// 0x0C21 with sync, tick 0x2000.
inline const char *const WORDS = "22080100 10000005 | 34120000 24000005 | 210C0100 00200080";
// Index: message 0 at byte 56, start 0x0001_00000010, duration 100, bus A,
// 2 words; message 1 at byte 72, start 0x2000, duration 0x9000 clamped to
// 0x7FFF with the bus B bit, 1 word.
inline const char *const INDEX = "3800000000000000 10000000 0100 6400 02 00"
                                 "4800000000000000 00200000 0000 FFFF 01 00";

inline QByteArray header(const char *indexOffset, const char *count)
{
    return fromHex(HEADER_HEAD) + fromHex(indexOffset) + fromHex(count);
}

inline const QByteArray RECORDED = header("0000000000000000", "0200000000000000") + fromHex(INFO) + fromHex(WORDS);
// Merged: the index follows the 80 bytes of data at offset 0x50.
inline const QByteArray MERGED = header("5000000000000000", "0200000000000000") + fromHex(INFO) + fromHex(WORDS)
                                 + fromHex(INDEX);

// Sizes of the parts above.
constexpr int DATA_SIZE = 80;
constexpr int INDEX_SIZE = 36;

} // namespace tracetest::golden
