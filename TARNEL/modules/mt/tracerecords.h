#pragma once
// The records of a trace file, byte for byte as they lie in the file.
//
//   offset 0    TraceHeader (40 bytes)
//   offset 40   TraceInfo (16 bytes)
//   offset 56   WordRecords of every message, message after message
//   index offset  TraceIndexRecords (18 bytes each), once the index is merged
//
// While a file is recorded its index records live in a side file (the data
// file's path with ".index" appended), from byte 0, one per message.
// Every number is little-endian.  The structs are copied to and from the file
// as they stand, so their layout is pinned below.  TraceInfo and
// TraceIndexRecord are packed: their fields do not lie on their natural
// boundaries, so take their values (a copy), never a reference or a pointer.

#include <QtGlobal>

#include <cstddef>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "trace records are stored in host order, which must be little-endian");

// The header of every trace file.  Default-constructed it is the header of a
// new, empty recording.
struct TraceHeader
{
    static constexpr quint16 VERSION = 0x0101;
    static constexpr quint16 INFO_OFFSET = 40;
    static constexpr quint16 INDEX_RECORD_SIZE = 18;
    static constexpr quint16 DATA_OFFSET = 56;

    char magic[4] = {'Z', 'O', 'R', 'T'};
    quint16 version = VERSION;
    // Where readInfo and writeInfo look for the info block.
    quint16 info_offset = INFO_OFFSET;
    // Written for other readers; this program relies on the fixed sizes.
    quint16 index_record_size = INDEX_RECORD_SIZE;
    quint16 data_offset = DATA_OFFSET;
    quint32 reserved = 0;
    // Host clock at the start of the recording: milliseconds since
    // 1970-01-01 00:00 UTC; 0 until set.
    qint64 start_time = 0;
    // Byte offset of the merged index in this file; 0: in the side file.
    quint64 index_offset = 0;
    quint64 message_count = 0;

    bool hasMagic() const { return magic[0] == 'Z' && magic[1] == 'O' && magic[2] == 'R' && magic[3] == 'T'; }
};

#pragma pack(push, 1)

// The decoder settings in force while the file was recorded.
struct TraceInfo
{
    quint16 size = 16;
    // Minimum pauses before a command word and before a status word, ticks.
    quint32 min_pause_cw = 16;
    quint32 min_pause_sw = 16;
    // Response timeout, microseconds.
    quint32 response_timeout = 14;
    // 1: terminal address 31 is an ordinary terminal for the monitor.
    quint8 bm_brcst_dis = 0;
    // 1: subaddresses 0 and 31 are ordinary subaddresses.
    quint8 mc_dis = 0;
};

// One message of the index.
struct TraceIndexRecord
{
    // Longest duration the record can hold; longer ones are stored as this.
    static constexpr quint16 MAX_DURATION = 0x7FFF;
    static constexpr quint16 BUS_B = 0x8000;
    // A message has at most this many words (the count is one byte).
    static constexpr unsigned MAX_WORDS = 255;

    // Byte offset in the data file of the message's first word record.
    quint64 offset = 0;
    // Start time in ticks, bits 0-31 and 32-47.
    quint32 start_low = 0;
    quint16 start_high = 0;
    // Bit 15: bus B; bits 0-14: duration in ticks, clamped to MAX_DURATION.
    quint16 bus_duration = 0;
    quint8 word_count = 0;
    quint8 reserved = 0;

    quint64 startTime() const { return quint64(start_low) | quint64(start_high) << 32; }
    quint16 duration() const { return bus_duration & MAX_DURATION; }
    bool isBusB() const { return (bus_duration & BUS_B) != 0; }

    // The record of a message: start keeps bits 0-47, the duration is
    // clamped, only bit 0 of bus counts.  count must be at most MAX_WORDS.
    static TraceIndexRecord make(quint64 offset, quint64 start, quint16 duration, quint8 bus, unsigned count)
    {
        TraceIndexRecord r;
        r.offset = offset;
        r.start_low = quint32(start);
        r.start_high = quint16(start >> 32);
        r.bus_duration = quint16((bus & 1) ? BUS_B : 0) | (duration < MAX_DURATION ? duration : MAX_DURATION);
        r.word_count = quint8(count);
        return r;
    }
};

#pragma pack(pop)

// One monitored word as the module delivers it.
struct WordRecord
{
    // The bus word in bits 0-15 and its receive status above (WORD_* bits).
    quint32 word = 0;
    // Tick within the second in bits 0-21, the start latch in bits 24-30 and
    // the bus in bit 31 (STAMP_* bits).
    quint32 stamp = 0;

    static constexpr quint32 WORD_MASK = 0xFFFF;
    // Sync type: 1 = command/status sync, 0 = data sync.
    static constexpr quint32 CS_DS = 1u << 16;
    // The word follows the previous one on its bus without a gap.
    static constexpr quint32 CONTIG_PREV = 1u << 17;
    // The next word on its bus follows this one without a gap.
    static constexpr quint32 CONTIG_NEXT = 1u << 18;
    // With STAMP_RESPONSE: the word is the response to the preceding command.
    static constexpr quint32 WORD_RESPONSE = 1u << 19;
    static constexpr quint32 GAP_ERR = 1u << 20;
    static constexpr quint32 PAR_ERR = 1u << 21;
    static constexpr quint32 LB_ERR = 1u << 22;
    static constexpr quint32 HB_ERR = 1u << 23;
    static constexpr quint32 ENC_ERR = 1u << 24;
    // Number of the bit at which the first error was seen.
    static constexpr unsigned FERB_SHIFT = 25;
    static constexpr quint32 FERB_MASK = 0x1Fu << FERB_SHIFT;
    static constexpr quint32 DT_ERR = 1u << 30;
    static constexpr quint32 WORD_ERROR = 1u << 31;

    static constexpr quint32 STAMP_TICK_MASK = 0x3FFFFF;
    static constexpr quint32 STAMP_RESPONSE = 1u << 23;
    static constexpr unsigned STAMP_LATCH_SHIFT = 24;
    static constexpr quint32 STAMP_LATCH_MASK = 0x7Fu << STAMP_LATCH_SHIFT;
    // Bus: 1 = bus B.
    static constexpr quint32 CH_B_A = 1u << 31;

    quint16 busWord() const { return quint16(word & WORD_MASK); }
    bool isBusB() const { return (stamp & CH_B_A) != 0; }
};

static_assert(sizeof(TraceHeader) == 40, "TraceHeader is 40 bytes in the file");
static_assert(sizeof(TraceInfo) == 16, "TraceInfo is 16 bytes in the file");
static_assert(sizeof(WordRecord) == 8, "WordRecord is 8 bytes in the file");
static_assert(sizeof(TraceIndexRecord) == 18, "TraceIndexRecord is 18 bytes in the file");
static_assert(offsetof(TraceHeader, start_time) == 16 && offsetof(TraceHeader, index_offset) == 24
                  && offsetof(TraceHeader, message_count) == 32,
              "TraceHeader field offsets");
static_assert(offsetof(TraceInfo, min_pause_cw) == 2 && offsetof(TraceInfo, bm_brcst_dis) == 14,
              "TraceInfo field offsets");
static_assert(offsetof(TraceIndexRecord, bus_duration) == 14 && offsetof(TraceIndexRecord, word_count) == 16,
              "TraceIndexRecord field offsets");
