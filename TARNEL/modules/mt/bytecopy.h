#pragma once

#include <QtGlobal>

class QFileDevice;
class QIODevice;

// Copies exactly `count` bytes from the current position of `from` to the
// current position of `to`, in pieces of at most `piece` bytes, flushing `to`
// after each.  False as soon as a read fails or ends early, or a write or a
// flush fails (a write cut short goes on from where it stopped, so that the
// failing one leaves its reason in `to`): what was copied so far stays where
// it landed.
bool copyBytes(QIODevice &from, QFileDevice &to, qint64 count, qint64 piece);
