/*
 * Words, fields and records of the simulated module's serial bus.
 *
 * Times are ticks of the module clock, 0.25 us each (4,000,000 a second).
 * A word on the bus takes 80 ticks: a sync of three bit times, 16 data bits
 * and a parity bit, one bit time (4 ticks) each.  Bit numbers used by the
 * error-injection fields and by the monitor's first-error field count those
 * 20 bit times from 1 (sync 1..3, data bits 4..19 with the most significant
 * bit first, parity 20).
 */
#pragma once

#include <cstdint>

namespace zorsim {
namespace bus {

constexpr uint64_t kTicksPerSecond = 4000000;
constexpr uint64_t kTicksPerBit = 4;
constexpr uint64_t kWordTicks = 80;
/* A pause shorter than one bit time is no pause: the words count as contiguous. */
constexpr uint64_t kMinGap = 4;
/* Shortest pause the controller leaves before a word it counts from a response. */
constexpr uint64_t kMinGapAfterResponse = 8;

enum Bus : int { BusA = 0, BusB = 1 };

/* Microseconds in ticks of the module clock. */
constexpr uint64_t usToTicks(uint64_t us)
{
    return us * (kTicksPerSecond / 1000000);
}

/* Command word: terminal address in bits 15..11 (31 addresses every
 * terminal), transmit in bit 10, subaddress in bits 9..5, word count (0
 * meaning 32) or mode code in bits 4..0; a mode code with bit 4 set carries a
 * data word.  Status word: terminal address in bits 15..11, flags below.
 * Whether subaddresses 0 and 31 mark mode commands and address 31 a broadcast
 * depends on the module's settings (Context).  The simulator decodes its words
 * here, apart from the workbench's own word code on purpose, so that a
 * mistake made in one cannot hide behind the same mistake in the other. */
constexpr unsigned kBroadcastAddress = 31;
constexpr uint16_t kStatusMessageError = 0x400;
constexpr uint16_t kStatusBroadcastReceived = 0x10;
constexpr uint16_t kStatusTerminalFlag = 0x1;

inline unsigned terminalAddress(uint16_t word)
{
    return word >> 11;
}
inline bool transmits(uint16_t command)
{
    return (command & 0x400) != 0;
}
inline unsigned subaddress(uint16_t command)
{
    return (command >> 5) & 31;
}
inline unsigned countField(uint16_t command)
{
    return command & 31;
}
inline unsigned wordCount(uint16_t command)
{
    return countField(command) ? countField(command) : 32;
}
inline bool modeCodeHasDataWord(uint16_t command)
{
    return (command & 0x10) != 0;
}

/* Registers (32-bit, numbered as the host numbers them). */
enum Register : unsigned {
    RegComCfg = 0,
    RegMezId = 1,
    RegRtEna = 2,
    RegTimeTagLsb = 3,
    RegTimeTagMsb = 4,
    RegCreg = 5,
    RegWgBcPt = 8,
    RegBcPt = 10,
    RegBmPt = 11,
    RegRtBmRules = 12,
    RegBmMask = 15,
};

/* com_cfg bits the bus honours. */
enum ComCfgBit : uint32_t {
    CfgMonitorEnable = 1u << 0,
    CfgBcEnable = 1u << 1,
    CfgTxADisable = 1u << 2,
    CfgTxBDisable = 1u << 3,
    CfgRxADisable = 1u << 4,
    CfgRxBDisable = 1u << 5,
    CfgSyncIn1Enable = 1u << 8,
    CfgSyncIn2Enable = 1u << 9,
    CfgSyncOut1Enable = 1u << 10,
    CfgSyncOut2Enable = 1u << 11,
    CfgRtBroadcastDisable = 1u << 12,
    CfgSyncIn1IntGen = 1u << 13,
    CfgErrorInjectionDisable = 1u << 14,
    CfgSyncIn2IntGen = 1u << 29,
};

/* rt_bm_rules: what the terminals honour, the rules of the sync outputs and
 * the period of the internal sync_in_2 generator. */
enum RulesBit : uint32_t {
    RulesModeCodesDisable = 1u << 0,
    RulesTxShutdownDisable = 1u << 1,
    RulesTerminalFlagDisable = 1u << 2,
    RulesSync1CommandSync = 1u << 8, /* sync_1_out on command/status sync words, else data words */
    RulesSync1Error = 1u << 9,       /* ... only on words received with an error */
    RulesSync1GapBefore = 1u << 10,  /* ... only on words after a pause */
    RulesSync1AnyBus = 1u << 11,     /* ... on either bus */
    RulesSync1BusB = 1u << 12,       /* ... on bus B (else A) unless on either */
};
constexpr unsigned kRulesSync2AddressShift = 3; /* bits 7..3: terminal address for sync_2_out */
constexpr unsigned kRulesIst2Shift = 16;        /* bits 31..16: sync_in_2 generator period, 100 us */

/* creg: commands written, state read. */
enum CregBit : uint32_t {
    CregReset = 0x1,
    CregMonitorStart = 0x8,
    CregBcStop = 0x20,
    CregMonitorStop = 0x80,
    CregBcStart = 0x100,
    CregBcFrameBusy = 1u << 21, /* a frame is running */
    CregBcWordBusy = 1u << 25,  /* a frame is running and its controller is on the bus or waiting in it */
    CregBusActivity = 1u << 31, /* a word was seen on either bus lately */
};

/* Module memory (word addresses). */
constexpr uint32_t kBcDataBase = 0x400000;
constexpr uint32_t kBcOffsetMask = 0x7FFFF;
constexpr uint32_t kRtSwBase = 0x480000;
constexpr uint32_t kRtSwMc0Base = 0x482000;
constexpr uint32_t kRtSwMc31Base = 0x484000;
constexpr uint32_t kRtBroadcastMaskBase = 0x481F02; /* + sa * 8 */
/* The monitor's record memory: bm_pt's low 20 bits are the word offset of the next record. */
constexpr uint32_t kMtDataBase = 0x500000;
constexpr uint32_t kMtOffsetMask = 0xFFFFF;

/* wg_pw: transmission control word. */
struct WgPw
{
    uint32_t raw;
    bool wordPause() const { return raw & 1u; }
    int bus() const { return (raw >> 1) & 1u; }
    bool fromOther() const { return raw & (1u << 2); } /* cou_aact */
    bool otherBus() const { return raw & (1u << 3); }  /* cou_alt_same_ */
    bool fromSync() const { return raw & (1u << 4); }  /* cou_esync */
    bool fromStart() const { return raw & (1u << 5); } /* cou_start_end_ */
    uint32_t gapLimitUs() const { return (raw >> 6) & 0x3FFu; }
    uint32_t gap() const { return raw >> 16; }
};

/* co_da: the word and its distortion. */
struct CoDa
{
    uint32_t raw;
    uint16_t value() const { return uint16_t(raw & 0xFFFFu); }
    bool commandSync() const { return raw & (1u << 16); }
    unsigned et() const { return (raw >> 17) & 7u; }
    unsigned bn() const { return (raw >> 20) & 0x3Fu; }
    unsigned el() const { return (raw >> 26) & 0x3Fu; }
};

/* First 32-bit word of a monitored word record. */
enum RecordBit : uint32_t {
    RecCommandSync = 1u << 16,
    RecContigPrev = 1u << 17,
    RecContigNext = 1u << 18,
    RecResponseMark = 1u << 19, /* with RecStampResponseMark in the second word */
    RecGapErr = 1u << 20,
    RecParErr = 1u << 21,
    RecLowBitsErr = 1u << 22,
    RecHighBitsErr = 1u << 23,
    RecEncErr = 1u << 24,
    RecDtErr = 1u << 30,
    RecWordError = 1u << 31,
};
constexpr unsigned kRecFerbShift = 25;
constexpr uint32_t kRecFerbMask = 0x1Fu << kRecFerbShift;
/* Every receive-status bit a word can carry (bits 20..31). */
constexpr uint32_t kRecErrorBits = 0xFFF00000u;

/* Second 32-bit word of a monitored word record. */
enum StampBit : uint32_t {
    StampResponseMark = 1u << 23,
    StampBusB = 1u << 31,
};
constexpr unsigned kStampLatchShift = 24;
/* The stamp is taken this long after the word's end, the latch this long after its start. */
constexpr uint64_t kStampDelay = 4;
constexpr uint64_t kLatchDelay = 16;

} // namespace bus
} // namespace zorsim
