#pragma once

// Makes a message of a trace ready to be drawn: read and decoded through the
// one reader, its text built and typeset.  That is what the trace viewer
// spends its time on while a recording runs, so the last messages prepared
// are kept: a message that leaves the page and comes back (a move back and
// forth, a page built afresh around a jump, a box measured for the slider)
// is handed out again without being decoded or laid out.  No widget: the
// typesetting needs Qt's GUI library only, and tests run it headless.

#include "tracemessagereader.h"
#include "tracepage.h"

#include <QFont>
#include <QtGlobal>

#include <memory>
#include <vector>

class QTextDocument;
class TraceFile;
class TraceTextFormatter;
namespace zor::core {
class TextBuilder;
}

// The font of the message texts and how a text is set into a document.
class TraceTypesetter
{
public:
    // Resolves the font's family once: asking the font configuration for
    // every message would cost more than the typesetting.
    TraceTypesetter();

    // A document holding `builder`'s HTML text, margin 0, in the message font.
    std::shared_ptr<QTextDocument> typeset(const zor::core::TextBuilder &builder) const;
    // The ideal width of a layout's sample text set as a message is.
    int sampleWidth(int layout) const;
    // Height in pixels of a text line: "Courier New" 8 pt's metrics.
    int lineHeight() const { return lineHeight_; }

private:
    QFont documentFont_;
    int lineHeight_ = 0;
};

class TraceMessagePreparer
{
public:
    // None is owned; all must outlive the preparer.  `formatter` gives the
    // layout and the start time of the texts; at most `capacity` prepared
    // messages are kept (0: none).
    TraceMessagePreparer(const TraceFile *file, const TraceDecoderSettings *settings,
                         const TraceTextFormatter *formatter, const TraceTypesetter *typesetter,
                         std::size_t capacity = kCapacity);
    ~TraceMessagePreparer();
    TraceMessagePreparer(const TraceMessagePreparer &) = delete;
    TraceMessagePreparer &operator=(const TraceMessagePreparer &) = delete;

    // Message number n of the file ready to be drawn; null when it cannot be
    // read or there is no memory for it.  A kept message is handed out only
    // while its index record and its predecessor's read as when it was made
    // and the formatter's layout is the same.
    std::unique_ptr<trace::PreparedMessage> prepare(quint64 n);
    // Drops every kept message.
    void forget();
    std::size_t kept() const { return kept_.size(); }
    // How many messages were decoded and typeset (not taken from the kept).
    quint64 typesetCount() const { return typeset_; }

    // A page of the tallest boxes in a tall area, the messages kept beyond
    // it on both sides, and as many again for a move back and forth.
    static constexpr std::size_t kCapacity = 96;

private:
    // A prepared message with what its text was made from.
    struct Kept
    {
        quint64 number = 0;
        TraceIndexRecord record;
        bool hasPrevious = false;
        TraceIndexRecord previous;
        int layout = 0;
        // Larger for a later use: the least recently used goes first.
        quint64 used = 0;
        std::shared_ptr<const trace::PreparedMessage> message;
    };
    // A copy of a kept message; the document is shared, as it only draws.
    static std::unique_ptr<trace::PreparedMessage> copyOf(const Kept &kept);
    static std::unique_ptr<trace::PreparedMessage> copyOf(const TraceIndexRecord &record,
                                                          const trace::PreparedMessage &message);
    std::unique_ptr<trace::PreparedMessage> make(quint64 n);

    const TraceTextFormatter *formatter_;
    const TraceTypesetter *typesetter_;
    TraceMessageReader reader_;
    // The reader's last message, read into again and again.
    ReadMessage read_;
    const std::size_t capacity_;
    std::vector<Kept> kept_;
    quint64 uses_ = 0;
    quint64 typeset_ = 0;
};
