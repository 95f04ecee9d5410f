#pragma once

#include <QByteArray>

namespace qvo::io {

// The bytes of a document's start that tell its encoding, from its
// byte-order mark or its declaration.
constexpr int kEncodingHead = 1024;

// What the start of a document tells of its encoding: the one reading of it
// for every pass that gives a stream reader less than the whole document
// (TagScan, for the decision and the reading), so that none of them takes a document for UTF-8
// that another takes for something else.
struct HeadEncoding
{
    // UTF-16, and in which order.
    bool wide = false;
    bool little = false;
    // Whether every character left out of a shortened piece is left out
    // whole: in UTF-8 (which a document without a declaration is), UTF-16,
    // or a declared encoding of one byte per character.  In any other (a
    // stateful one, UTF-32) the reader is given the document as it is.
    bool shortenable = false;
    // The declared encoding of one byte per character, where it is no UTF-8.
    QByteArray one_byte;

    bool utf8() const { return shortenable && !wide && one_byte.isEmpty(); }
};

// Of the document's first kEncodingHead bytes (or fewer, where it is
// shorter): a declaration not closed within them is taken for another
// encoding.
HeadEncoding head_encoding(const QByteArray &head);

} // namespace qvo::io
