/*
 * Status codes of the module driver library.
 *
 * Every karzor_* function returns a 32-bit status in the VISA convention:
 * negative = error, 0 = success, positive = warning.  The library's own codes
 * sit in the instrument-specific ranges (errors from 0xBFFC0A00, warnings from
 * 0x3FFC0A01); VISA's and the carrier driver's codes pass through unchanged.
 * karzor_error_message() turns a status into a Windows-1251 text.
 */
#pragma once

#include <platform/visa.h>

#define KARZOR_ERROR_ADDRESS ((ViStatus)0xBFFC0A00)   /* register number above 15, address outside 23 bits */
#define KARZOR_ERROR_NO_MEMORY ((ViStatus)0xBFFC0A01) /* host memory exhausted */
#define KARZOR_ERROR_TIMER ((ViStatus)0xBFFC0A02)     /* timer set-up of the output poll thread */
#define KARZOR_ERROR_THREAD ((ViStatus)0xBFFC0A03)    /* output poll thread did not start */
#define KARZOR_ERROR_READ ((ViStatus)0xBFFC0A04)
#define KARZOR_ERROR_WRITE ((ViStatus)0xBFFC0A05) /* ring took fewer entries than asked, or did not drain */
#define KARZOR_ERROR_MSG_FORMAT ((ViStatus)0xBFFC0A06)
#define KARZOR_ERROR_NO_REPLY ((ViStatus)0xBFFC0A07)
#define KARZOR_ERROR_BAD_REPLY ((ViStatus)0xBFFC0A08)
/* Failed identification query: no mezzanine or not of type '3'.  Not in the
 * library's text table; its text comes from the carrier driver. */
#define KARZOR_ERROR_TYPE ((ViStatus)0xBFFC0011)

#define KARZOR_WARN_SEM_CLOSED ((ViStatus)0x3FFC0A01)
#define KARZOR_WARN_PRIORITY ((ViStatus)0x3FFC0A02)
#define KARZOR_WARN_SELF_TEST ((ViStatus)0x3FFC0A03)
#define KARZOR_WARN_MSG_ERROR ((ViStatus)0x3FFC0A04)
#define KARZOR_WARN_STATUS_BITS ((ViStatus)0x3FFC0A05)

/* Size of the text buffers that karzor_error_message and
 * karzor_revision_query write into (VISA's size for status texts). */
#define KARZOR_TEXT_BUFLEN 256
