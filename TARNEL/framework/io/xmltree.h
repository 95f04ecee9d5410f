#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class QByteArray;

namespace qvo::io {

// A read-only tree of a document, as the archive reads it: its elements, in
// the order and with the names and attributes Qt's DOM gives them when it is
// built from QXmlStreamReader, and their texts, but held in a few flat
// arrays.  A DOM node costs one to two microseconds and some 200 bytes of
// its own allocations; a file of a million elements took seconds to build
// and more to walk, most of it in the memory allocator.
//
// Comments and processing instructions are no nodes: a person may write
// them between any two tags, and the text around them is one text, joined
// across them (CDATA is text too).  A reference to an entity the reader
// cannot expand (declared outside the document, or not declared under a
// document type naming an outside one) refuses the document with its place
// as an undeclared one does: Qt's reader takes it for nothing, and nothing
// is ever read from outside.
// A text of blanks alone (blank_text) is left out, as the DOM leaves it out.
class XmlTree
{
public:
    enum class Kind : unsigned char { Element, Text };
    static constexpr int kNone = -1;

    // Why a document was not read: where (line from 1; column 0 when only the
    // line is known) and the reason, Qt's parser text as it came, or the
    // limit's own in Russian (limit set).
    struct Failure
    {
        qint64 line = 0;
        qint64 column = 0;
        QString reason;
        bool limit = false;
    };

    // Reads bytes as the archive reads documents (set_up_xml_reader), refusing
    // one nested deeper than kMaxElementDepth or with more than kMaxElements
    // elements as oversized_structure does; false (and *failure filled) for a
    // document that is refused or not well-formed, the tree then empty.
    // nodes_expected sizes the arrays beforehand (a guess, not a limit).
    bool parse(const QByteArray &bytes, Failure *failure, qint64 nodes_expected = 0);
    // The same tree for a plain document, read without the stream reader:
    // UTF-8 without a byte order mark, start tags without attributes, text
    // without references, CDATA or carriage returns, no declaration, comment,
    // processing instruction or document type, within both limits.  false
    // (the tree empty) for any other document, which parse then reads with
    // the stream reader, so that every refusal reads as before.  The files
    // the configuration model writes are plain, and Qt's reader takes several
    // times as long over them.
    bool parse_plain(const QByteArray &bytes, qint64 nodes_expected = 0);
    // parse's reading with the stream reader, given the document a piece at
    // a time (an empty piece: no more); bytes: about how long it is.  The
    // failure's line is the line of what the reader was given.
    bool parse_pieces(const std::function<QByteArray()> &next_piece, qint64 bytes, Failure *failure,
                      qint64 nodes_expected);
    // After parse_pieces: Qt's reader expands a reference to an entity
    // declared outside the document to nothing and tells nothing of it, so
    // where the document's type declared one, a reference to it in bytes
    // (what the reader was given) refuses the document as an undeclared one
    // is refused: false, *failure filled and the tree empty.
    bool refuse_outside_reference(const QByteArray &bytes, Failure *failure);
    void clear();
    bool empty() const { return nodes_.empty(); }

    // Nodes are numbered from 0; kNone is the null node, whose every child
    // and sibling is null and which has no name, text or attributes.
    int document_element() const { return root_; }
    Kind kind(int node) const { return nodes_[std::size_t(node)].kind; }
    int first_child(int node) const { return node == kNone ? kNone : nodes_[std::size_t(node)].first_child; }
    int next_sibling(int node) const { return node == kNone ? kNone : nodes_[std::size_t(node)].next_sibling; }
    // An element's tag name, a text node's characters.
    QStringView text(int node) const;
    int attribute_count(int node) const { return node == kNone ? 0 : nodes_[std::size_t(node)].attribute_count; }
    // Whether an element has an attribute so named, and its value.
    bool attribute(int node, QStringView name, QStringView *value) const;

private:
    struct Node
    {
        Kind kind;
        int first_child = kNone;
        int next_sibling = kNone;
        int text = 0;
        int text_size = 0;
        int attributes = 0;
        int attribute_count = 0;
    };
    struct Attribute
    {
        int name, name_size, value, value_size;
    };
    // The first reference, in the document's text (not in a comment,
    // CDATA, an instruction or the document type), to one of the entities
    // outside, with its place as the reader gives an undeclared one's;
    // line 0 where there is none.
    static Failure outside_reference(const QByteArray &bytes, const QStringList &outside);
    int add_node(Kind kind, int parent, int *last_child);
    int add_chars(QStringView chars);
    int add_chars(QLatin1String chars);
    void reserve(qint64 bytes, qint64 nodes_expected);

    std::vector<Node> nodes_;
    std::vector<Attribute> attributes_;
    QString chars_;
    int root_ = kNone;
    // The entities the last document's type declared outside it (and those
    // whose text refers to one): Qt's reader expands each to nothing.
    QStringList outside_;
};

} // namespace qvo::io
