#pragma once

// The archive's text writer: a document's text made straight from the
// objects, byte for byte as Qt's DOM writes the document the archive's DOM
// writer builds of them (UTF-8, the archive's indentation, the DOM's
// escapes), without building the DOM.

#include <QByteArray>

#include <functional>

namespace qvo::io {

class ISerializable;

// The largest piece of text a save holds before handing it on: a whole
// configuration's text (11 MB at the largest) in one buffer took as much
// fresh memory at every process's first save, and in a virtual machine
// touching fresh memory can cost as much as making the text.
constexpr int kTextPiece = 256 * 1024;

// Appends the document of root to *out, at the indentation indent, with
// each object's non-empty id in an attribute "id" when write_ids is set.
// False when only the DOM can write the document (an element with two or
// more attributes, or a second body in one element); *out then holds a
// part of it.  spill, when set, takes the text written so far whenever it
// has grown to kTextPiece bytes, after which *out starts again from empty
// (its reserved room stays).
bool write_text(ISerializable *root, int indent, bool write_ids, QByteArray *out,
                const std::function<void(const QByteArray &)> &spill = nullptr);

} // namespace qvo::io
