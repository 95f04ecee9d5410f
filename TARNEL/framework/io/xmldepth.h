#pragma once

#include "tagrefusal.h"

#include <QByteArray>

class QXmlStreamReader;

namespace qvo::io {

// The deepest nesting of elements that the archive reads.  Qt's DOM parser
// recurses once per level and overflows the stack somewhere past ten
// thousand; the files the configuration model writes nest some 15 deep.
constexpr int kMaxElementDepth = 64;

// The line of the first start tag of bytes that lies deeper than max_depth
// (the document element is at depth 1), or 0 when none does.  Reads the
// document once with a stream reader, without recursion; a document that is
// not well-formed is scanned up to its first error, where the parse will
// stop as well.
qint64 line_deeper_than(const QByteArray &bytes, int max_depth);

// The most elements a document may hold.  The fullest configuration the
// program makes (32 terminals, each with a response of 32 data words for every
// subaddress and mode code in both directions, and 2000 messages of 34 words,
// every word written with both its parts) holds about 0.9 million; a file
// that holds more is no configuration.  Every element costs the reader time
// and memory, so ten million small elements (20 MB of them) would keep it
// busy for many seconds.
constexpr qint64 kMaxElements = 2000000;

// The first start tag of a document that lies deeper than kMaxElementDepth
// or goes past kMaxElements: its line and what is wrong with it, in Russian;
// line 0 when the document is within both limits.  Reads the document once
// as line_deeper_than does, stopping at the refused tag.
TagRefusal oversized_structure(const QByteArray &bytes);

// The depth and element count of a document as a stream reader meets its
// tags, for a reader that does more with them than the scans above.
class StructureLimits
{
public:
    StructureLimits(int max_depth, qint64 max_elements) : max_depth_(max_depth), max_elements_(max_elements) {}
    // At a start tag: the refusal (its line and reason), or line 0.
    TagRefusal enter(const QXmlStreamReader &reader);
    // At an end tag.
    void leave() { --depth_; }

private:
    int max_depth_;
    qint64 max_elements_;
    int depth_ = 0;
    qint64 elements_ = 0;
};

} // namespace qvo::io
