/*
 * Module memory map, in 32-bit word addresses, and the data pools that the
 * memory manager hands blocks out of.
 */
#pragma once

#define KARZOR_RAM_START 0x400000u /* the module's data RAM */
#define KARZOR_RAM_END 0x5FFFFFu
#define KARZOR_IRAM_START 0x600000u /* internal RAM (not shadowed) */
#define KARZOR_IRAM_END 0x60FFFFu
#define KARZOR_BC_DATA_START 0x400000u /* bus-controller data, pool MMID 1 */
#define KARZOR_BC_DATA_END 0x47FFFFu
#define KARZOR_RT_SW_START 0x480000u /* remote-terminal subaddress descriptor tables */
#define KARZOR_RT_SW_END 0x481FFFu
#define KARZOR_RT_SW_MC_START 0x482000u /* remote-terminal mode-code descriptor tables */
#define KARZOR_RT_SW_MC_END 0x485FFFu
#define KARZOR_RT_DATA_START 0x486000u /* remote-terminal data blocks, pool MMID 2 */
#define KARZOR_RT_DATA_END 0x4FFFFFu
#define KARZOR_MT_DATA_START 0x500000u /* bus-monitor data */
#define KARZOR_MT_DATA_END 0x5FFFFFu

/* Pool selectors (MMID) of the memory manager. */
#define KARZOR_MMID_BC_DATA 1u
#define KARZOR_MMID_RT_DATA 2u
