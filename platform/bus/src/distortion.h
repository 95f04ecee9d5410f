/*
 * How a word the module sends looks on the bus, and to a receiver, once the
 * error-injection fields of its co_da word are applied:
 *
 * et 1  parity bit inverted          -> parity error, first error at bit 20
 * et 2  bn 5..7: 1..3 bits added      -> too many bits, first error at bit 21 (kept as 21),
 *                                        the word lasts 4 ticks longer per added bit
 *       bn 1..3: 1..3 bits left out   -> too few bits, first error at the first missing bit;
 *                                        missing data bits read as 0, the word is shorter
 * et 3  one half-bit of the sync inverted (bn 1,2,3,5,6,7 = half-bits 1..6)
 *                                     -> Manchester error in the sync bit holding that half-bit
 * et 4..6  zero / positive / negative level held through bit bn (4..20)
 *                                     -> Manchester error at bit bn
 * et 7  zero crossing of half-bit boundary bn (0..40) shifted by el (0.01 us steps)
 *                                     -> Manchester error at that bit when the shift is
 *                                        above 0.15 us inside the word; the word's edges
 *                                        (boundaries 0 and 40) only move by less than a tick
 * Every error but the shift within tolerance sets the word-error bit.
 */
#pragma once

#include "line.h"

namespace zorsim {
namespace bus {

/* The word as sent for co_da, starting at `start`; injection off sends it clean. */
Word transmittedWord(int bus, uint64_t start, CoDa coda, bool injectionAllowed);

} // namespace bus
} // namespace zorsim
