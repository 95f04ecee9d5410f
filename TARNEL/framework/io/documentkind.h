#pragma once

#include <QByteArray>
#include <QStringView>

#include <memory>
#include <optional>

namespace qvo::io {

class IMetaobject;

// How many elements of a document are looked at, at most, to tell whether
// it is of a class.  A file the workbench writes shows it by its fifth
// element; a document of another kind, however large, is refused after
// this many, before the rest of it is read or built.  Elements, not bytes:
// a comment, a processing instruction or blank space before them is read
// through at no cost in memory, however long (a text up to kUndecidedBytes).
constexpr qint64 kDocumentHeadElements = 1024;

// What the first elements of a document say of it.
enum class DocumentKind {
    // One of the class's: it is read whole.
    Of,
    // Well-formed as far as it was looked at, and of another kind.
    Other,
    // No XML, or beyond the reader's limits, where it was looked at: the
    // whole reading refuses it with its place and reason.
    Unknown,
};

// The one rule for whether a document is one of a class's, told the
// document's elements and its texts that are not blank (blank_text) in
// document order, as far down as the root's grandchildren (depth: the root
// is at 1; comments and processing instructions are nothing to it).  The
// decision below and the check after the whole reading
// (DOMArchive::is_document_of) both ask it, each where it finds the nodes,
// so that whatever the one takes the other reads.
//
// A document is of the class where one of the root's children named after
// a field the reading reads (the first of that name, the one the reading
// reads) holds that field's own content (own_content) among its children
// (ContentSearch: whatever text or other elements stand before it), under
// the class's root tag as under any other; or where the root bears the
// class's tag and holds no element at all (read as the defaults).  A child
// that only bears a field's name (an atom's text, a section of some other
// content) is not enough: the names are common words ("common", "bc",
// "rsname") that other programs' documents use, and the class's root over
// prefixed sections beside plain "rsname" and "datetime" would be read as
// the defaults.  A class whose fields the reading reads are all atoms has
// nothing else to be known by: under its root's tag one of them is enough.
class KindRule
{
public:
    // The deepest elements the rule looks at (the root is at 1, a section's
    // class element at 3): one who tells it may skip what lies deeper.
    static constexpr int kDeepest = 3;

    explicit KindRule(const IMetaobject &metaobject);
    ~KindRule();

    // An element starts at depth; the decision once there is one.
    std::optional<bool> start(int depth, QStringView tag);
    // A text that is not blank, directly inside the element at depth.
    void text(int depth);
    // The element at depth ends; at the root's end there is a decision.
    std::optional<bool> end(int depth);
    // Whether a text open now may be one of the class's: the root bears the
    // class's tag, or the text is that of one of its atoms among the root's
    // children (a name the operator typed).
    bool open_text_may_be_the_classs() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The decision below, fed a piece at a time what the tag scan gives a
// stream reader of the document (TagScan::Gives::ReadingDocument): the
// whole reading feeds it the pieces it reads, and stops once it says Other.
// Its reader holds a text whole: past kUndecidedBytes of what it is given
// without a decision, a document whose open text may be the class's
// (KindRule::open_text_may_be_the_classs: a long name before the sections,
// which the operator typed) is read whole, the check after the reading
// deciding, and any other is another program's, so that its own memory
// stays bounded.
class DocumentKindScan
{
public:
    explicit DocumentKindScan(const IMetaobject &metaobject);
    ~DocumentKindScan();

    // The next piece; the decision, once the document so far allows one.
    std::optional<DocumentKind> take(const char *bytes, qint64 size);
    // The document's end: the decision.
    DocumentKind end();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What DocumentKindScan reads at most before it decides.
constexpr qint64 kUndecidedBytes = 2 * 1024 * 1024;

// The same, from a stream read of the document: tags are taken as the
// reading takes them (element_tag, xmlreader.h: prefix included), up to the root's end or
// the kDocumentHeadElements'th element, whichever comes first.  Nothing is
// built, and memory stays the same however long the document's comments,
// processing instructions and blank space are.
DocumentKind document_kind(const QByteArray &document, const IMetaobject &metaobject);

} // namespace qvo::io
