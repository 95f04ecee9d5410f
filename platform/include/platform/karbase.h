/*
 * Carrier-module driver API of the simulated platform.
 *
 * The carrier sits in a VXI slot and holds up to four mezzanines (positions
 * 1..4).  A carrier session from karbase_init is also a VISA session (crate
 * and slot can be read from it with viGetAttribute).  karbase_m_init opens a
 * mezzanine session; once attribute KARBASE_ATTR_LINK_SESSION of that
 * mezzanine session is set to a VISA session opened on the same resource,
 * every karbase_m_* function accepts that VISA session as the mezzanine
 * handle.
 *
 * Channel 0 carries module-to-host data (64-byte packets of eight 8-byte
 * entries), channel 1 host-to-module data (a ring of 8-byte entries, each a
 * word address and a value, applied to module memory by sub-blocks).
 *
 * Every function returns a VISA-style status; closed or unknown handles give
 * VI_ERROR_INV_OBJECT.
 */
#pragma once

#include "visa.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Mezzanine attributes */
#define KARBASE_ATTR_CONTEXT ((ViAttr)0x3FFF0808) /* pointer-wide slot for the caller */
#define KARBASE_ATTR_DRIVER_MODE ((ViAttr)0x3FFF080B)
#define KARBASE_ATTR_LINK_SESSION ((ViAttr)0x3FFF080C) /* session to accept as this mezzanine */

/* The carrier's own statuses */
#define KARBASE_ERROR_POSITION ((ViStatus)0xBFFC0001)      /* position outside 1..4 */
#define KARBASE_ERROR_NO_MEZZANINE ((ViStatus)0xBFFC0002)  /* nothing fitted at the position */
#define KARBASE_ERROR_CHANNEL ((ViStatus)0xBFFC0003)       /* channel outside 0..2 or wrong for the call */
#define KARBASE_ERROR_OFFSET ((ViStatus)0xBFFC0004)        /* register byte offset outside 0..62 or odd */
#define KARBASE_ERROR_NOT_ALLOCATED ((ViStatus)0xBFFC0005) /* channel buffer not allocated */
#define KARBASE_ERROR_RANGE ((ViStatus)0xBFFC0006)         /* entries outside the channel buffer */
#define KARBASE_ERROR_BUSY ((ViStatus)0xBFFC0007)          /* channel still transferring */
#define KARBASE_ERROR_TYPE ((ViStatus)0xBFFC0011)          /* wrong or missing mezzanine type */

ViStatus karbase_init(ViRsrc resource, ViUInt16 id_query, ViUInt16 reset, ViSession *carrier);
ViStatus karbase_close(ViSession carrier);
/* Writes a Windows-1251 text of at most 255 bytes plus NUL for the carrier's
 * own statuses and the VISA statuses it knows; fails (non-zero) otherwise. */
ViStatus karbase_error_message(ViSession vi, ViStatus status, char message[256]);

ViStatus karbase_m_init(ViSession carrier, ViUInt16 position, ViSession *mezzanine);
ViStatus karbase_m_close(ViSession mezzanine);
ViStatus karbase_m_type_q(ViSession carrier, ViUInt16 position, ViUInt16 *present, ViUInt16 *type);

ViStatus karbase_m_set_attribute(ViSession vi, ViAttr attr, ViAttrState value);
ViStatus karbase_m_get_attribute(ViSession vi, ViAttr attr, ViAttrState *value);

/* One 16-bit module register word at an even byte offset 0..62. */
ViStatus karbase_m_in16(ViSession vi, ViUInt32 offset, ViUInt16 *value);
ViStatus karbase_m_out16(ViSession vi, ViUInt32 offset, ViUInt16 value);

/* type / channel: 0 input (module to host), 1 output (host to module), 2 both */
ViStatus karbase_m_reset(ViSession vi, ViUInt16 type);
ViStatus karbase_m_stop(ViSession vi, ViUInt16 channel);
ViStatus karbase_m_start(ViSession vi, ViUInt16 channel);
/* state 0: idle; non-zero: a transfer is under way */
ViStatus karbase_m_state(ViSession vi, ViUInt16 channel, ViInt16 *state);

ViStatus karbase_m_trig_length(ViSession vi, ViUInt32 length);
ViStatus karbase_m_config_event(ViSession vi, ViUInt32 event);

/* Stream set-up.  The parameters are recorded; only alloc's size (bytes) and
 * the channel-1 block size (entries) change what the channels do. */
ViStatus karbase_m_alloc(ViSession vi, ViUInt16 channel, ViUInt32 bytes);
ViStatus karbase_m_sample_width(ViSession vi, ViUInt16 channel, ViUInt32 width);
ViStatus karbase_m_first_delay(ViSession vi, ViUInt16 channel, ViUInt32 delay);
ViStatus karbase_m_clock(ViSession vi, ViUInt16 channel, ViUInt32 clock);
ViStatus karbase_m_mode(ViSession vi, ViUInt16 channel, ViUInt32 mode);
ViStatus karbase_m_config_trigger(ViSession vi, ViUInt16 channel, ViUInt32 trigger);
ViStatus karbase_m_block_size(ViSession vi, ViUInt16 channel, ViUInt32 entries);
ViStatus karbase_m_packet_size(ViSession vi, ViUInt16 channel, ViUInt32 size);

/* Channel 1: copies count 8-byte entries into ring slots position ..
 * position + count - 1 of the buffer karbase_m_alloc made. */
ViStatus karbase_m_write_block(ViSession vi, ViUInt32 position, ViUInt32 count, const void *entries);
/* Channel 1: transfers slots first .. first + count - 1 to the module; each
 * entry is (u32 tag: bits 22..0 word address, bit 31 more follow; u32 value).
 * karbase_m_state(vi, 1) is non-zero until the whole sub-block is applied. */
ViStatus karbase_m_subblock_start(ViSession vi, ViUInt16 channel, ViUInt32 first, ViUInt32 count);
/* Channel 0: up to n 64-byte packets into buffer; *delivered says how many.
 * Never blocks. */
ViStatus karbase_m_read_packet(ViSession vi, ViUInt32 n, void *buffer, ViUInt32 *delivered);

#ifdef __cplusplus
}
#endif
