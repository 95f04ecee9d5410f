/*
 * Two complete operations that use the module's own bus controller and bus
 * monitor from the host: one message on the bus with the terminal's answer,
 * and the module's self test.  The workbench does not call them; they are
 * offered with the driver library (target `zor`).
 *
 * Both take the whole module while they run: they overwrite the start of the
 * bus-controller data, the terminal tables of terminals 0 and 1 (self test),
 * the monitor's pointer, and they read the FIFO.  Do not run them while the
 * workbench's roles use the module.  Both leave com_cfg at 0 once they have
 * started the module's controller and monitor; the self test also stops the
 * module (karzor_stop).
 */
#pragma once

#include <platform/visa.h>

#include "karzor_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The data buffer of karzor_exchange must hold at least this many words,
 * whatever the count: a transmit command with count 0 answers 32 words, and
 * the answered words are stored without a size check. */
#define KARZOR_EXCHANGE_DATA_WORDS 32u

/*
 * One message from the module's bus controller on bus `bus` (0 A, 1 B) with
 * the command word (rt << 11) | (transmit & 1) << 10 | (subaddress & 31) << 5
 * | (count & 31); subaddresses 0 and 31 make a mode command (count is then the
 * mode code, bit 4 set: with a data word).
 *
 * data: at least KARZOR_EXCHANGE_DATA_WORDS words.  For a receive transfer it
 * holds the words to send (count, 0 meaning 32); for a receive mode command
 * with a data word, data[0] is that word; for a transmit command it receives
 * the answered data words.  May be null only when the message neither sends
 * nor answers data words.
 * status: the terminal's status word (not written for a broadcast).
 *
 * Broadcast (rt 31) is allowed for receive transfers and for mode commands
 * that are receive commands or carry no data word; it waits for no answer.
 *
 * Returns 0; KARZOR_WARN_MSG_ERROR (status bit 10 set) or
 * KARZOR_WARN_STATUS_BITS (another of bits 10..0 set); KARZOR_ERROR_MSG_FORMAT
 * (refused broadcast, module untouched); KARZOR_ERROR_NO_REPLY (the message
 * was not seen whole on the bus, or nobody answered); KARZOR_ERROR_BAD_REPLY
 * (wrong length, bus, address, synchronisation or a word received in error);
 * KARZOR_ERROR_WRITE (the ring did not take or deliver the program);
 * KARZOR_ERROR_NO_MEMORY; or the status of a failing driver call.
 */
ViStatus karzor_exchange(ViSession session, ViUInt16 rt, ViUInt16 transmit, ViUInt16 subaddress, ViUInt32 count,
                         ViUInt16 *data, ViUInt32 bus, ViUInt16 *status);

/*
 * Loads the fixed self-test program (20 messages) and the tables of terminals
 * 0 and 1, runs them once with the monitor recording and compares what the
 * monitor saw with the 36 expected messages (20 transmissions, 16 answers).
 *
 * result and text (KARZOR_TEXT_BUFLEN bytes, Windows-1251):
 *   -1 "Отказ при выполнении теста самоконтроля" until the test has run
 *      (the return value then names the failure);
 *    0 "Тест самоконтроля успешно выполнен", returns 0;
 *   -2 "Тест самоконтроля выявил ошибки", returns KARZOR_WARN_SELF_TEST.
 */
ViStatus karzor_self_test(ViSession session, ViInt16 *result, char *text);

#ifdef __cplusplus
}
#endif
