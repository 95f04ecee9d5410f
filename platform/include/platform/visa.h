/*
 * VISA-style instrument API of the simulated platform.
 *
 * The workbench and its driver library talk to instruments through these
 * calls only.  Here they are served by the simulated carrier and mezzanine of
 * this folder; the names, argument shapes and status numbers follow the VISA
 * conventions the product code was written against.
 *
 * Statuses: negative = error, 0 = success, positive = warning.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ViStatus;
typedef uint32_t ViObject;
typedef ViObject ViSession; /* 32-bit handle; 0 is never a valid session */
typedef ViObject ViFindList;
typedef uint32_t ViAttr;
typedef uintptr_t ViAttrState; /* pointer-wide: VI_ATTR_USER_DATA holds a pointer */
typedef const char *ViRsrc;
typedef uint32_t ViAccessMode;
typedef uint32_t ViUInt32;
typedef uint16_t ViUInt16;
typedef int16_t ViInt16;

#define VI_NULL 0
#define VI_FIND_BUFLEN 256

/* Statuses */
#define VI_SUCCESS ((ViStatus)0)
#define VI_WARN_NSUP_ATTR_STATE ((ViStatus)0x3FFF0084)
#define VI_ERROR_SYSTEM_ERROR ((ViStatus)0xBFFF0000)
#define VI_ERROR_INV_OBJECT ((ViStatus)0xBFFF000E)
#define VI_ERROR_RSRC_NFOUND ((ViStatus)0xBFFF0011)
#define VI_ERROR_INV_RSRC_NAME ((ViStatus)0xBFFF0012)
#define VI_ERROR_TMO ((ViStatus)0xBFFF0015)
#define VI_ERROR_NSUP_ATTR ((ViStatus)0xBFFF001D)
#define VI_ERROR_NSUP_ATTR_STATE ((ViStatus)0xBFFF001E)
#define VI_ERROR_ATTR_READONLY ((ViStatus)0xBFFF001F)
#define VI_ERROR_ALLOC ((ViStatus)0xBFFF003C)
#define VI_ERROR_INV_EXPR ((ViStatus)0xBFFF0067)
#define VI_ERROR_NIMPL_OPER ((ViStatus)0xBFFF0081)
#define VI_ERROR_INV_PARAMETER ((ViStatus)0xBFFF0078)
#define VI_ERROR_INV_SETUP ((ViStatus)0xBFFF003A)

/* Attributes.  viGetAttribute writes a ViAttrState for VI_ATTR_USER_DATA and
 * a 16-bit value (ViUInt16/ViInt16) for all the others listed here. */
#define VI_ATTR_USER_DATA ((ViAttr)0x3FFF0007)
#define VI_ATTR_MAINFRAME_LA ((ViAttr)0x3FFF0070)
#define VI_ATTR_VXI_LA ((ViAttr)0x3FFF00D5)
#define VI_ATTR_MANF_ID ((ViAttr)0x3FFF00D9)
#define VI_ATTR_MODEL_CODE ((ViAttr)0x3FFF00DF)
#define VI_ATTR_SLOT ((ViAttr)0x3FFF00E8)
#define VI_ATTR_INTF_NUM ((ViAttr)0x3FFF0176)

ViStatus viOpenDefaultRM(ViSession *rm);
ViStatus viOpen(ViSession rm, ViRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession *vi);
/* Closes an instrument session, a resource-manager session (and every
 * session opened through it) or a find list. */
ViStatus viClose(ViObject vi);
/* Only the expression "?*::INSTR" (every instrument) and "?*" are understood. */
ViStatus viFindRsrc(ViSession rm, const char *expr, ViFindList *list, ViUInt32 *count, char desc[VI_FIND_BUFLEN]);
ViStatus viFindNext(ViFindList list, char desc[VI_FIND_BUFLEN]);
ViStatus viGetAttribute(ViObject vi, ViAttr attr, void *value);
ViStatus viSetAttribute(ViObject vi, ViAttr attr, ViAttrState value);

#ifdef __cplusplus
}
#endif
