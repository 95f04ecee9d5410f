/*
 * Module driver library: driver sessions, register access, one-word memory
 * access, the host-to-module ring and the module-to-host FIFO.
 *
 * Include as <libzor/karzor.h>; the CMake targets `zor` (driver and memory
 * manager) and `zor_driver` (driver only, for programs without the memory
 * manager) export libzor/include as their public include folder.
 *
 * A session is made in two steps: karzor_init() opens a VISA instrument
 * session on the module's resource and creates the driver context;
 * karzor_attach() binds it to a mezzanine position of an open carrier
 * session, checks the mezzanine's type, resets it and starts both carrier
 * streams and the output poll thread.  karzor_close() releases everything.
 * Every other function takes the handle karzor_init() returned; a handle
 * without a valid, attached context gives VI_ERROR_INV_OBJECT.
 *
 * Every function returns a 32-bit VISA-style status (karzor_status.h); a null
 * out pointer or a null array with a non-zero count gives
 * VI_ERROR_INV_PARAMETER.
 *
 * Threads: register, mez_cmd and one-word memory accesses on one session are
 * serialised by a per-session lock, so the user-interface thread and a
 * worker may share a session.  Ring writers on one session are serialised
 * too; the FIFO is read by one thread at a time.
 */
#pragma once

#include <platform/visa.h>

#include "karzor_memmap.h"
#include "karzor_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Registers ------------------------------------------------------------
 * Sixteen 32-bit registers; register r is word r (low half, byte offset 2r)
 * and word r + 16 (high half, byte offset 2r + 32) of the mezzanine. */
#define KARZOR_REG_COM_CFG 0x00u
#define KARZOR_REG_MEZ_ID 0x01u /* low half; the high half is mez_cmd */
#define KARZOR_REG_RTENA 0x02u
#define KARZOR_REG_TIME_TAG_LSB 0x03u
#define KARZOR_REG_TIME_TAG_MSB 0x04u
#define KARZOR_REG_CREG 0x05u
#define KARZOR_REG_TX_CNTRL_A 0x06u
#define KARZOR_REG_TX_CNTRL_B 0x07u
#define KARZOR_REG_WG_BC_PT 0x08u
#define KARZOR_REG_WM_PT 0x09u
#define KARZOR_REG_BC_PT 0x0Au
#define KARZOR_REG_BM_PT 0x0Bu
#define KARZOR_REG_RT_BM_RULES 0x0Cu
#define KARZOR_REG_ACNTRL_1 0x0Du /* memory word address of one-word access */
#define KARZOR_REG_ACNTRL_2 0x0Eu /* memory word data of one-word access */
#define KARZOR_REG_BM_MASK 0x0Fu
#define KARZOR_REG_COUNT 16u

/* The command word mez_cmd: word 0x11, byte offset 34. */
#define KARZOR_MEZ_CMD_OFFSET 34u
#define KARZOR_MEZ_CMD_SEMAPHORE 0x0001u /* set: closed */
#define KARZOR_MEZ_CMD_HANDOVER 0x0040u  /* hand over the partly filled input packet */
#define KARZOR_MEZ_CMD_RD_STROBE 0x0080u /* memory read strobe */
#define KARZOR_MEZ_CMD_KEEP 0x0100u      /* kept by every strobe and stream update */
#define KARZOR_MEZ_CMD_STREAM 0x0400u    /* stream enable */
#define KARZOR_MEZ_CMD_WR_STROBE 0x0800u /* memory write strobe */
#define KARZOR_MEZ_CMD_REVISION 0xF000u  /* hardware revision */
/* Bits that strobes and stream updates keep of the current value. */
#define KARZOR_MEZ_CMD_KEPT_BITS 0x0501u

/* ---- Library options (process-wide; both on at load) ---------------------- */
#define KARZOR_OPT_STREAMS 2u  /* karzor_attach starts both carrier streams */
#define KARZOR_OPT_AUTOPUSH 4u /* karzor_fifo_write pushes by itself */

/* ---- Host-to-module ring -------------------------------------------------- */
#define KARZOR_RING_ENTRIES 0x780000u     /* R: entries in the ring */
#define KARZOR_RING_BYTES 0x3C00000u      /* its carrier buffer */
#define KARZOR_AUTOPUSH_ENTRIES 332u      /* unpushed entries that trigger an autopush */
#define KARZOR_RING_ADDR_MASK 0x007FFFFFu /* bits 22..0 of the tag: module word address */
#define KARZOR_RING_MORE 0x80000000u      /* bit 31 of the tag: more entries of this write follow */

/* One ring entry, 8 bytes, little-endian. */
typedef struct RingEntry
{
    ViUInt32 tag;   /* bits 22..0 word address, bits 30..23 zero, bit 31 KARZOR_RING_MORE */
    ViUInt32 value; /* the 32-bit value for that address */
} RingEntry;

/* ---- Module-to-host FIFO -------------------------------------------------- */
#define KARZOR_FIFO_NO_DATA 0x40000000u /* bit 30 of the tag: entry carries no data word */
#define KARZOR_FIFO_PACKET_ENTRIES 8u   /* entries per 64-byte carrier packet */

/* One FIFO entry, 8 bytes, little-endian. */
typedef struct FifoEntry
{
    ViUInt32 tag;     /* bit 30 KARZOR_FIFO_NO_DATA; other bits not interpreted here */
    ViUInt32 payload; /* half of a monitored word record for data entries */
} FifoEntry;

#ifdef __cplusplus
static_assert(sizeof(RingEntry) == 8, "RingEntry is 8 bytes");
static_assert(sizeof(FifoEntry) == 8, "FifoEntry is 8 bytes");
#endif

/* ---- Sessions -------------------------------------------------------------- */
/* id_query and reset are ignored; the out session is written only on success. */
ViStatus karzor_init(ViRsrc resource, ViUInt16 id_query, ViUInt16 reset, ViSession *session);
ViStatus karzor_attach(ViSession session, ViSession carrier, ViUInt16 position, ViUInt16 id_query, ViUInt16 reset);
ViStatus karzor_close(ViSession session);
/* The carrier's mezzanine session bound to this driver session. */
ViStatus karzor_m_session(ViSession session, ViSession *mezzanine);
/* The last step init, attach or close reached: 0..3 init, 4..10 attach
 * (81 between 8 and 9), 11 close. */
ViStatus karzor_init_stage(void);

/* ---- Registers and memory words ------------------------------------------- */
ViStatus karzor_reg_read(ViSession session, ViUInt16 reg, ViUInt32 *value);
ViStatus karzor_reg_write(ViSession session, ViUInt16 reg, ViUInt32 value);
ViStatus karzor_mez_cmd_read(ViSession session, ViUInt16 *value);
ViStatus karzor_mez_cmd_write(ViSession session, ViUInt16 value);
ViStatus karzor_ram_read(ViSession session, ViUInt32 address, ViUInt32 *value);
ViStatus karzor_ram_write(ViSession session, ViUInt32 address, ViUInt32 value);
ViStatus karzor_ram_read_block(ViSession session, ViUInt32 address, ViUInt32 *values, ViUInt32 count);
ViStatus karzor_ram_write_block(ViSession session, ViUInt32 address, const ViUInt32 *values, ViUInt32 count);
ViStatus karzor_sem_check(ViSession session);
ViStatus karzor_sem_release(ViSession session);
/* type: 0 input channel, 1 output channel, 2 both; restarts the streams that are on. */
ViStatus karzor_reset(ViSession session, ViUInt16 type);
ViStatus karzor_stop(ViSession session);

/* ---- Options, revisions, texts -------------------------------------------- */
ViStatus karzor_get_options(void);
/* Returns the new streams flag (0 or 1). */
ViStatus karzor_set_options(ViUInt32 flags);
/* Both texts need KARZOR_TEXT_BUFLEN bytes; session may be VI_NULL. */
ViStatus karzor_revision_query(ViSession session, char *driver_revision, char *hardware_revision);
/* Not implemented: always VI_ERROR_NIMPL_OPER. */
ViStatus karzor_error_query(ViSession session, ViStatus *code, char *text);
/* Windows-1251 text of a status into a buffer of KARZOR_TEXT_BUFLEN bytes;
 * statuses outside the library's table go to the carrier driver (session may
 * be a carrier session). */
ViStatus karzor_error_message(ViSession session, ViStatus status, char *text);

/* ---- Host-to-module ring --------------------------------------------------- */
/* Appends up to count entries; a full ring is no error: accepted < count. */
ViStatus karzor_fifo_write(ViSession session, const RingEntry *entries, ViUInt32 count, ViUInt32 *accepted);
/* Entries for the consecutive word addresses start .. start + count - 1. */
ViStatus karzor_mem_write(ViSession session, ViUInt32 start, const ViUInt32 *values, ViUInt32 count,
                          ViUInt32 *accepted);
ViStatus karzor_fifo_push(ViSession session);
/* which 0: the input stream's on flag; otherwise 1 while pushed entries are
 * not yet transferred, 0 when all are.  No time limit of its own: callers
 * bound their wait. */
ViStatus karzor_fifo_state(ViSession session, ViUInt16 which, ViUInt16 *state);

/* ---- Module-to-host FIFO ---------------------------------------------------- */
/* Up to max entries (2 x max u32) into buffer; got says how many. */
ViStatus karzor_fifo_read(ViSession session, ViUInt32 *buffer, ViUInt32 max, ViUInt32 *got);
/* Makes the module hand over its partly filled packet. */
ViStatus karzor_fifo_flush(ViSession session);

#ifdef __cplusplus
}
#endif
