#pragma once

#include "tagrefusal.h"

#include <QByteArray>

#include <memory>

namespace qvo::io {

// The most attributes one start tag may carry, and the longest attribute
// value (in characters of the file).  The files the configuration model
// writes carry at most an id; Qt's stream reader compares every attribute of
// a tag with every other one, so ten megabytes of attributes would keep it
// busy for minutes.  A value is refused before it is read as well: a long one
// costs the reader and the DOM builder a second per ten megabytes each.
constexpr int kMaxAttributes = 64;
constexpr int kMaxAttributeValue = 4096;

// The longest document type declaration, internal subset included, in bytes
// of the file (all of a document's declarations together, should it have
// more than one).  The program never writes one, and a stream reader fed the
// document a piece at a time takes time growing with the square of a
// declaration's length: 12 s for 16 MB, more than five minutes for 200 MB;
// 50 MB of entity declarations took 23 s and half a gigabyte.  64 KiB are
// read in milliseconds, and are more than a document type of another
// program's is likely to need.
constexpr qint64 kMaxDocumentType = 64 * 1024;

// The most references a document may hold to entities of its own
// declarations (in its text and attribute values; the five entities every
// document has and characters' references are not counted).  Qt's stream
// reader refuses an entity that expands to more than 4096 characters, which
// stops entities that expand into each other, but not a reference repeated:
// 100 000 references to an entity of 3000 characters, 600 KB of file, kept
// it busy for 17 s and took 600 MB.  The program declares no entities.
constexpr qint64 kMaxEntityReferences = 1000;

// The first start tag of a document that carries too many attributes or too
// long a value, or a document type declaration that is too long, or the
// reference to an entity past kMaxEntityReferences: its line (from 1) and
// what is wrong with it, in Russian; line 0 when every tag is within the
// limits.  A plain pass over the
// characters, done before any XML reader sees the tag; UTF-16 is read as
// such, any other encoding as bytes (the markup is ASCII in all of them).
// start_tags, when given, gets the number of start tags the pass went over
// (all of them when nothing is refused), not counting what entities expand to.
TagRefusal oversized_tag(const QByteArray &bytes, qint64 *start_tags = nullptr);

// oversized_tag's pass over a document that comes a piece at a time, as a
// stream reader takes it: the same refusal, at the same tag, whatever the
// pieces.  Where shortened, each piece comes back as a stream reader needs
// it to meet the same elements, tags, references and declarations, with
// the same errors but for those within what was left out, while the content
// of comments, of processing instructions (but for the XML declaration),
// and text past its first characters, blanks included, are left out: such a
// reader holds a whole comment or text in memory at once, however long.  Of
// a text (or CDATA section) past its first 32 characters, its first
// character that is no blank (blank_character, xmlblank.h, decoded from
// UTF-8, UTF-16 or the declared encoding) and its first that is no blank of
// XML are kept: what the reader is given of a text is blank, by the
// reading's measure and by the reader's own, exactly when the whole text is.
// The document is held back no further than its first 1024 bytes, until its
// encoding is known; the rest of each piece is walked where it lies, runs
// of text, blanks and comments many bytes at a time.
class TagScan
{
public:
    // What feed and finish give back of the pieces.
    enum class Gives {
        // Nothing: the scan refuses tags, and that is all (oversized_tag).
        RefusalsOnly,
        // The document shortened as a stream reader is to take it (kept).
        ShortenedDocument,
    };

    explicit TagScan(Gives gives = Gives::RefusalsOnly);
    ~TagScan();

    // The next piece of the document; the refusal of its first oversized
    // tag, or line 0.  kept, where given, gets what the stream reader is to
    // take of what came so far (the start of a document is held back until
    // its encoding is known).
    TagRefusal feed(const char *bytes, qint64 size, QByteArray *kept = nullptr);
    // The document's end.
    TagRefusal finish(QByteArray *kept = nullptr);
    // The start tags passed so far, not counting what entities expand to.
    qint64 start_tags() const;

private:
    struct State;
    // The start's bytes, held until its encoding was known, walked.
    void finish_head(QByteArray *kept);
    std::unique_ptr<State> state_;
};

} // namespace qvo::io
