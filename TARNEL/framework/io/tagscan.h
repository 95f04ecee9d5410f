#pragma once

#include "tagrefusal.h"

#include <QByteArray>

#include <memory>

namespace qvo::io {

// The most attributes one start tag may carry, and the longest attribute
// value (in characters of the file).  The files the configuration model
// writes carry at most an id; Qt's stream reader compares every attribute of
// a tag with every other one, so its time grows with the square of a tag's
// attribute count, and a long value costs the reader and the tree builder
// time for every byte of it before the tag is done with.
constexpr int kMaxAttributes = 64;
constexpr int kMaxAttributeValue = 4096;

// The longest document type declaration, internal subset included, in bytes
// of the file (all of a document's declarations together, should it have
// more than one).  The program never writes one, and a stream reader fed the
// document a piece at a time takes time growing with the square of a
// declaration's length, and memory with its entity declarations; a document
// type of another program's is unlikely to need more, and this much is read
// at once.
constexpr qint64 kMaxDocumentType = 64 * 1024;

// The most references a document may hold to entities of its own
// declarations (in its text and attribute values; the five entities every
// document has and characters' references are not counted).  Qt's stream
// reader refuses an entity that expands to more than 4096 characters, which
// stops entities that expand into each other, but not a reference repeated:
// each one costs the reader the whole expansion again, in time and memory.
// The program declares no entities.
constexpr qint64 kMaxEntityReferences = 1000;

// The first start tag of a document that carries too many attributes or too
// long a value, or a document type declaration that is too long, or the
// reference to an entity past kMaxEntityReferences: its line (from 1) and
// what is wrong with it, in Russian; line 0 when every tag is within the
// limits.  A plain pass over the characters, done before any XML reader
// sees the tag; UTF-16 is read as such, any other encoding as bytes (the
// markup is ASCII in all of them).  start_tags, when given, gets the number
// of start tags the pass went over (all of them when nothing is refused),
// not counting what entities expand to.
TagRefusal oversized_tag(const QByteArray &bytes, qint64 *start_tags = nullptr);

// oversized_tag's pass over a document that comes a piece at a time: the
// same refusal, at the same tag, whatever the pieces.  It is also the one
// rule for what a stream reader is given of a document (Gives): the same
// elements, tags, references, texts and declarations, with the same errors,
// but without what such a reader would hold whole in memory (a comment, a
// processing instruction, blank space), however long, only for the reading
// to drop it.  Characters are decoded from UTF-8, UTF-16 or the declared
// encoding of one byte per character; a document in any other is given as
// it stands.  The document is held back no further than its first 1024
// bytes, until its encoding is known; the rest of each piece is walked where
// it lies, runs of text, blanks and comments many bytes at a time.
class TagScan
{
public:
    // What the scan gives of the document it is fed.
    enum class Gives {
        // Nothing: the scan refuses tags, and that is all (oversized_tag).
        RefusalsOnly,
        // For the decision whether a document is of a class (document_kind)
        // and for the whole reading: the document as feed and finish give it
        // back (kept), as it stands but for its long runs (longer than
        // 4 KiB) of what the reading's tree drops, the content of a comment
        // or processing instruction and blank text where only comments and
        // instructions stand between it and both its tags.  Each run left
        // out leaves one line feed where it held any, and document_line
        // gives a line of what the reader was given as a line of the
        // document, so that a refusal keeps its line, and its column where
        // no run was left out before it on its line.  A comment or
        // instruction is left out once it is long, as it comes, and so is
        // blank space before the document element; other blanks wait for
        // their end.  Where a comment or instruction being left out proves
        // to be one the reader refuses, the reader is given one line feed
        // for the feeds left out so far and then the rest of it, and of the
        // document, as it stands, so that the reader meets what it refuses
        // itself.  Where blanks left out prove to be a text's (beyond a
        // comment), the scan says it lost them, and the document is to be
        // read as it stands.  The pieces fed are consecutive parts of
        // one document, each fed where it lies after the part the caller
        // holds, which is the document from held_from() on: the scan looks
        // back at a run until it knows whether it is left out.
        ReadingDocument,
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

    // ReadingDocument: from where on the caller holds the document fed (the
    // scan may look back at it); whether blanks left out proved to be a
    // text's, which the reader is to take (the document is then to be read
    // as it stands); the line of the document (from 1) that a line of what
    // the reader was given stands for.
    qint64 held_from() const;
    bool lost() const;
    // ReadingDocument: where in what was given (the kept bytes, counted
    // from the first feed's) the rest of a comment or instruction the
    // reader refuses begins, or -1.  The stream reader decodes each piece
    // it is given when it first reads in it, and refuses a byte of no
    // character there: the rest begins a piece of its own, so that the
    // reader meets it where it meets it in the file as it stands.
    qint64 rest_given_at() const;
    qint64 document_line(qint64 reader_line) const;

private:
    struct State;
    // The start's bytes, held until its encoding was known, walked.
    void finish_head();
    std::unique_ptr<State> state_;
};

} // namespace qvo::io
