#pragma once

#include <QByteArray>
#include <QString>
#include <QStringRef>

#include <memory>

class QXmlStreamReader;

namespace qvo::io {

// The deepest nesting of elements that the archive reads.  Qt's DOM parser
// recurses once per level and overflows the stack somewhere past ten
// thousand; the files the configuration model writes nest some 15 deep.
constexpr int kMaxElementDepth = 64;

// Sets up a stream reader as the archive reads documents: both the depth
// scan and the DOM parse go through it, so that they see the same elements.
void set_up_xml_reader(QXmlStreamReader *reader);

// The tag of the element a stream reader set up so stands at: its name as
// written, prefix included.  The one place that names an element, for the
// tree the reading walks and for the decision whether a document is of a
// class (documentkind.h): where one took the local name and the other the
// prefixed one, a document whose sections bear a prefix was taken for a
// configuration that the reading then found empty.
QStringRef element_tag(const QXmlStreamReader &reader);

// The line of the first start tag of bytes that lies deeper than max_depth
// (the document element is at depth 1), or 0 when none does.  Reads the
// document once with a stream reader, without recursion; a document that is
// not well-formed is scanned up to its first error, where the parse will
// stop as well.
qint64 line_deeper_than(const QByteArray &bytes, int max_depth);

// The most attributes one start tag may carry, and the longest attribute
// value (in characters of the file).  The files the configuration model
// writes carry at most an id; Qt's stream reader compares every attribute of
// a tag with every other one, so ten megabytes of attributes would keep it
// busy for minutes.  A value is refused before it is read as well: a long one
// costs the reader and the DOM builder a second per ten megabytes each.
constexpr int kMaxAttributes = 64;
constexpr int kMaxAttributeValue = 4096;

// The first start tag of a document that carries too many attributes or too
// long a value: its line (from 1) and what is wrong with it, in Russian;
// line 0 when every tag is within the limits.  A plain pass over the
// characters, done before any XML reader sees the tag; UTF-16 is read as
// such, any other encoding as bytes (the markup is ASCII in all of them).
// start_tags, when given, gets the number of start tags the pass went over
// (all of them when nothing is refused), not counting what entities expand to.
struct TagRefusal
{
    qint64 line = 0;
    QString reason;
};
TagRefusal oversized_tag(const QByteArray &bytes, qint64 *start_tags = nullptr);

// oversized_tag's pass over a document that comes a piece at a time, as a
// stream reader takes it: the same refusal, at the same tag, whatever the
// pieces.  Where shortened, each piece comes back as a stream reader needs
// it to meet the same elements, tags, references and declarations, with
// the same errors but for those within what was left out, while the content
// of comments, of processing instructions (but for the XML declaration),
// and text past its first characters, blanks included, are left out: such a
// reader holds a whole comment or text in memory at once, however long.
class TagScan
{
public:
    // shorten: whether feed and finish give what a reader needs (kept).
    explicit TagScan(bool shorten = false);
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
    TagRefusal finish_head(QByteArray *kept);
    std::unique_ptr<State> state_;
};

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
