#pragma once

// The prepared messages of the trace viewer: a run of consecutive view
// positions around the current one, each decoded and typeset, so that the
// viewer lays out only what is in sight and a little around it.

#include "tracedecoder.h"
#include "tracerecords.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class QTextDocument;

namespace trace {

// Boxes are this much taller than their text, and the text starts this far
// in from the box's left and top edges; it is clipped kBoxPadding short of
// the area's width.
constexpr int kBoxPadding = 12;
constexpr int kTextInset = 6;
// Gap between neighbouring boxes.
constexpr int kGap = 3;

// One message ready to be drawn.
struct PreparedMessage
{
    DecodedMessage decoded;
    // The message's word records as read from the file.
    std::unique_ptr<WordRecord[]> words;
    // Typeset by the viewer.  Held through a pointer that carries its own
    // deleter, so the page, which knows nothing of typesetting, can release it.
    std::shared_ptr<QTextDocument> document;
    // Text height in pixels: the document's line count times the line height.
    int height = 0;
};

} // namespace trace

// messages[k] holds position currentPosition - currentIndex + k.
struct TracePage
{
    quint64 currentPosition = 0;
    // y of the top of the current message's box; negative while it is
    // scrolled partly off the top.
    int currentTop = 0;
    std::vector<std::unique_ptr<trace::PreparedMessage>> messages;
    // Index of the current message; equal to size() while it is not prepared.
    unsigned currentIndex = 0;

    void reset()
    {
        currentPosition = 0;
        currentTop = 0;
        messages.clear();
        currentIndex = 0;
    }
    void erase(unsigned first, unsigned count)
    {
        messages.erase(messages.begin() + first, messages.begin() + first + count);
    }
    unsigned size() const { return unsigned(messages.size()); }
    // Whether the current message is prepared; a run that lacks it (after a
    // jump to a message that cannot be read) counts as empty wherever the
    // current box would be read.
    bool hasCurrent() const { return currentIndex < messages.size(); }
};
