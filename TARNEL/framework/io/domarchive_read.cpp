// Reading: a file or device parsed into the archive's tree, and the tree or
// a DOM read into the objects.
#include "domarchive.h"

#include "contentdigest.h"
#include "documentkind.h"
#include "domarchive_parts.h"
#include "exceptions.h"
#include "field.h"
#include "fieldcontent.h"
#include "metaobject.h"
#include "openablepath.h"
#include "serializable.h"
#include "tagscan.h"
#include "types.h"
#include "xmlblank.h"
#include "xmldepth.h"
#include "xmlerrortext.h"
#include "xmltext.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace qvo::io {

namespace {

// Bytes read at a time: the first pieces of another program's document tell
// the decision what it is.
constexpr qint64 kReadPiece = 64 * 1024;
// The first block the bytes are held in; past it, one of the file's size.
constexpr qint64 kFirstBlock = 1024 * 1024;
// The longest document a byte array holds, less what a piece adds.
constexpr qint64 kMaxDocumentBytes = std::numeric_limits<int>::max() - 2 * kReadPiece;

// The object graph is read from a DOM (a document set by hand) or from the
// archive's own tree (a document read from a file or device) by the same
// code; a view says what a node is, which children it has and what it holds.

// Qt's DOM.
struct DomView
{
    using Node = QDomNode;
    Node null_node() const { return Node(); }
    bool is_null(const Node &n) const { return n.isNull(); }
    bool is_element(const Node &n) const { return n.isElement(); }
    // Text or CDATA: character data, whatever comments stand between.
    bool is_text(const Node &n) const { return n.isText(); }
    // Text the reading takes for a child: not blank.
    bool is_content_text(const Node &n) const { return n.isText() && !blank_text(n.toText().data()); }
    Node first_child(const Node &n) const { return n.firstChild(); }
    Node next_sibling(const Node &n) const { return n.nextSibling(); }
    // The node when it is an element, else the null node.
    Node as_element(const Node &n) const { return n.toElement(); }
    // The first child element so named; an empty name takes any.
    Node first_child_element(const Node &n, const QString &name) const { return n.firstChildElement(name); }
    Node next_element(const Node &n) const { return n.nextSiblingElement(); }
    QString tag(const Node &n) const { return n.toElement().tagName(); }
    void append_text(QString *out, const Node &n) const { *out += n.toText().data(); }
    bool attribute(const Node &n, const QString &name, QString *value) const
    {
        const QDomElement e = n.toElement();
        if (!e.hasAttribute(name))
            return false;
        *value = e.attribute(name);
        return true;
    }
};

// The archive's tree, which holds elements and text only, each text joined
// across the comments and processing instructions that stood in it, and
// none of blanks alone.
struct TreeView
{
    using Node = int;
    const XmlTree *tree;
    Node null_node() const { return XmlTree::kNone; }
    bool is_null(int n) const { return n == XmlTree::kNone; }
    bool is_element(int n) const { return n != XmlTree::kNone && tree->kind(n) == XmlTree::Kind::Element; }
    bool is_text(int n) const { return n != XmlTree::kNone && tree->kind(n) == XmlTree::Kind::Text; }
    bool is_content_text(int n) const { return is_text(n); }
    int first_child(int n) const { return tree->first_child(n); }
    int next_sibling(int n) const { return tree->next_sibling(n); }
    int as_element(int n) const { return is_element(n) ? n : XmlTree::kNone; }
    int first_child_element(int n, const QString &name) const
    {
        for (int child = first_child(n); child != XmlTree::kNone; child = next_sibling(child))
            if (is_element(child) && (name.isEmpty() || tree->text(child) == name))
                return child;
        return XmlTree::kNone;
    }
    int next_element(int n) const
    {
        for (int sibling = next_sibling(n); sibling != XmlTree::kNone; sibling = next_sibling(sibling))
            if (is_element(sibling))
                return sibling;
        return XmlTree::kNone;
    }
    QStringView tag(int n) const { return is_element(n) ? tree->text(n) : QStringView(); }
    void append_text(QString *out, int n) const
    {
        const QStringView text = tree->text(n);
        out->append(text.data(), int(text.size()));
    }
    bool attribute(int n, const QString &name, QString *value) const
    {
        QStringView found;
        if (!tree->attribute(n, name, &found))
            return false;
        *value = found.toString();
        return true;
    }
};

// The child of a field's element that holds the field's content, by the one
// rule for where it stands (ContentSearch); null where there is none.
template<typename View>
typename View::Node content_of(const View &view, const typename View::Node &element, const IType *type)
{
    using Node = typename View::Node;
    ContentSearch search(type);
    Node candidate = view.null_node();
    for (Node child = view.first_child(element); !view.is_null(child); child = view.next_sibling(child)) {
        ContentSearch::Step step;
        if (view.is_element(child))
            step = search.element(view.tag(child));
        else if (view.is_content_text(child))
            step = search.text();
        else
            continue;
        if (step == ContentSearch::Step::Found)
            return child;
        if (step == ContentSearch::Step::Candidate)
            candidate = child;
    }
    return candidate;
}

// An atom's text as its type reads it: blanks around it are no part of any
// atom's but a string's (an editor that puts a value on a line of its own
// turned every TRUE into FALSE and every choice into its first); blanks
// inside a number stay, as the number's reading takes them.
std::string atom_text(const IAtomType *type, const QString &text)
{
    return from_dom(type->kind() == kind_string ? text : text.trimmed());
}

template<typename View>
class Reading
{
public:
    using Node = typename View::Node;
    explicit Reading(View view = View()) : view(view) {}

    void read_object(const Node &element, ISerializable *object);
    void read_body(const Node &element, ISerializable *object, IMetaobject *metaobject);

private:
    // A node's text: its text and CDATA children joined across the
    // comments, processing instructions and elements (of no field: an atom
    // has none) between them; no text gives "".
    QString own_text(const Node &node) const;
    void read_field(const Node &element, IField *field, ISerializable *object);
    void read_atom(const Node &element, const IAtomType *type, void *address);
    void read_pointer(const Node &element, const IPointerType *type, void *address);
    void read_container(const Node &element, const IContainerType *type, void *address);

    View view;
};

// The place of one object in the document being read.
template<typename View>
class ReadingNode : public IArchiveNode
{
public:
    ReadingNode(Reading<View> *reading, const typename View::Node &element) : reading(reading), element(element) {}
    // Nothing is written while a document is read.
    void write_body(ISerializable *, IMetaobject *) override {}
    void read_body(ISerializable *object, IMetaobject *metaobject) override
    {
        reading->read_body(element, object, metaobject);
    }

private:
    Reading<View> *reading;
    typename View::Node element;
};

template<typename View>
QString Reading<View>::own_text(const Node &node) const
{
    QString text;
    for (Node child = view.first_child(node); !view.is_null(child); child = view.next_sibling(child))
        if (view.is_text(child))
            view.append_text(&text, child);
    return text;
}

template<typename View>
void Reading<View>::read_object(const Node &element, ISerializable *object)
{
    ReadingNode<View> node(this, element);
    object->load(&node);
}

template<typename View>
void Reading<View>::read_body(const Node &element, ISerializable *object, IMetaobject *metaobject)
{
    metaobject->reset(object);
    for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
        if (read_by_reading(*it))
            read_field(element, *it, object);
}

template<typename View>
void Reading<View>::read_field(const Node &element, IField *field, ISerializable *object)
{
    const IType *type = field->type();
    const QString name = to_dom(field->name());
    const Node child = view.first_child_element(element, name);
    const IAtomType *atom = as_atom(type);

    if (view.is_null(child)) {
        QString value;
        if (atom && view.attribute(element, name, &value))
            atom->from_string(field->address(object), atom_text(atom, value));
        return;
    }
    void *address = field->address(object);
    if (atom)
        read_atom(child, atom, address);
    else if (const IClassType *cls = as_class(type))
        read_object(content_of(view, child, type), cls->object(address));
    else if (const IPointerType *pointer = as_pointer(type))
        read_pointer(child, pointer, address);
    else if (const IContainerType *container = as_container(type))
        read_container(child, container, address);
}

template<typename View>
void Reading<View>::read_atom(const Node &element, const IAtomType *type, void *address)
{
    type->from_string(address, atom_text(type, own_text(element)));
}

template<typename View>
void Reading<View>::read_pointer(const Node &element, const IPointerType *type, void *address)
{
    // The pointee's own element, else a null pointer's "NULL", else an
    // element of another tag (a file of other names) or the text.
    const Node content = content_of(view, element, type);
    const Node child = view.as_element(content);
    const bool own = !view.is_null(child) && own_content(type, view.tag(child));
    if (!own && null_pointer_text(own_text(element))) {
        type->set_null(address);
        return;
    }
    type->create(address, view.is_null(child) ? std::string() : from_dom(QStringView(view.tag(child)).toString()));
    if (!type->is_null(address))
        read_object(child, type->pointee(address));
}

template<typename View>
void Reading<View>::read_container(const Node &element, const IContainerType *type, void *address)
{
    const IType *elementType = type->element_type();
    const IAtomType *atom = as_atom(elementType);
    const Node sequence = content_of(view, element, type);

    if (atom && atom->kind() != kind_string) {
        // Blanks around the whole text make no word of their own: a line
        // break after the last number read as one more.
        const QString text = own_text(sequence).trimmed();
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (type->resizable())
            type->resize(address, std::size_t(words.size()));
        const std::vector<void *> elements = type->elements(address);
        const std::size_t n = std::min(elements.size(), std::size_t(words.size()));
        for (std::size_t i = 0; i < n; ++i)
            atom->from_string(elements[i], atom_text(atom, words.at(int(i))));
        return;
    }

    // A sequence holds its elements.  They are walked by sibling links: a
    // node list would be built and held beside the document for every
    // container.  Text in place of the sequence holds none.
    const Node first = view.first_child_element(view.as_element(sequence), QString());
    std::size_t count = 0;
    for (Node child = first; !view.is_null(child); child = view.next_element(child))
        ++count;
    if (type->resizable())
        type->resize(address, count);
    const std::vector<void *> elements = type->elements(address);
    const IClassType *cls = as_class(elementType);
    const IPointerType *pointer = as_pointer(elementType);
    const IContainerType *container = as_container(elementType);
    Node child = first;
    for (std::size_t i = 0; i < elements.size() && !view.is_null(child); ++i, child = view.next_element(child)) {
        if (atom)
            atom->from_string(elements[i], atom_text(atom, own_text(child)));
        else if (cls)
            read_object(child, cls->object(elements[i]));
        else if (pointer)
            read_pointer(child, pointer, elements[i]);
        else if (container)
            read_container(child, container, elements[i]);
    }
}

// Tells the rule the element at depth as the reading finds it: its start,
// the texts and elements inside it down to the depth the rule looks at, and
// its end; the decision, where one came.
template<typename View>
std::optional<bool> tell_rule(const View &view, const typename View::Node &element, int depth, KindRule &rule)
{
    using Node = typename View::Node;
    if (const std::optional<bool> of = rule.start(depth, view.tag(element)))
        return of;
    if (depth < KindRule::kDeepest) {
        for (Node child = view.first_child(element); !view.is_null(child); child = view.next_sibling(child)) {
            if (view.is_content_text(child))
                rule.text(depth);
            if (!view.is_element(child))
                continue;
            if (const std::optional<bool> of = tell_rule(view, child, depth + 1, rule))
                return of;
        }
    }
    return rule.end(depth);
}

// Whether the document, as the reading finds it, is one of the class's: the
// one rule (KindRule) told the root, its children and theirs as the
// reading finds them.
template<typename View>
bool document_of_class(const View &view, const typename View::Node &root, const IMetaobject &metaobject)
{
    if (view.is_null(root))
        return false;
    KindRule rule(metaobject);
    return tell_rule(view, root, 1, rule).value_or(false);
}

} // namespace

bool DOMArchive::is_document_of(const IMetaobject &metaobject) const
{
    if (tree.empty())
        return document_of_class(DomView(), documentElement(), metaobject);
    return document_of_class(TreeView{&tree}, tree.document_element(), metaobject);
}

// --- the object graph -------------------------------------------------------

void DOMArchive::deserialize(ISerializable *root)
{
    if (tree.empty())
        read_object(documentElement(), root);
    else
        Reading<TreeView>(TreeView{&tree}).read_object(tree.document_element(), root);
}

void DOMArchive::read_object(QDomElement element, ISerializable *object)
{
    Reading<DomView>().read_object(element, object);
}

void DOMArchive::read_body(QDomElement element, ISerializable *object, IMetaobject *metaobject)
{
    Reading<DomView>().read_body(element, object, metaobject);
}

void DOMArchiveNode::read_body(ISerializable *object, IMetaobject *metaobject)
{
    archive->read_body(*element, object, metaobject);
}

// --- files and devices ------------------------------------------------------

int DOMArchive::read_file(const std::string &path)
{
    return read_named(path, nullptr);
}

int DOMArchive::read_file(const std::string &path, const IMetaobject &metaobject)
{
    return read_named(path, &metaobject);
}

int DOMArchive::read_named(const std::string &path, const IMetaobject *metaobject)
{
    const QString name = local_path(path);
    // A pipe or device in place of the file would hold the thread in open()
    // or read(): refused as a file that cannot be opened.
    if (!zor::files::mayOpen(name, zor::files::Use::Read))
        return refused_file(name);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return open_failure(name);
    if (const int status = parse(&file, &digest, metaobject); status != 0)
        return status;
    // Where the reading finds none of the class's sections, the root would
    // keep its defaults, and the next save write them over the document.
    if (metaobject != nullptr && !is_document_of(*metaobject)) {
        tree.clear();
        digest.clear();
        return other_document(name);
    }
    return 0;
}

int DOMArchive::read(QIODevice *device)
{
    device->open(QIODevice::ReadOnly);
    return parse(device, nullptr, nullptr);
}

int DOMArchive::parse(QIODevice *device, QByteArray *bytesDigest, const IMetaobject *metaobject)
{
    auto *file = qobject_cast<QFileDevice *>(device);
    const QString name = file ? file->fileName() : QString();
    // Status 100, or the refusal's text naming the file and the place.
    auto refuse = [&](qint64 line, qint64 column, const QString &reason) {
        if (throw_on_error)
            throw SyntaxError(located_message(name, line, column, reason).toUtf8().toStdString(),
                              located_message(QString(), line, column, reason).toUtf8().toStdString());
        return 100;
    };

    // The document is read once, a piece at a time, and each piece is
    // digested and scanned, and what the scan gives of it told to the
    // decision whether the document is of the class until it decides, so
    // that what ends the reading ends it where it is found: a refused tag
    // (Qt's stream reader takes time that grows with the square of one tag's
    // attribute count, or of a document type's length), or another
    // program's document, which may be hundreds of megabytes, read whole
    // only to be refused.  What is kept is what the reader is given, not
    // the file; where the scan left out blanks the reader is to take (a
    // text's, beyond a comment), the document is read again as it stands.
    bool as_it_stands = false;
    std::optional<DocumentKindScan> decision;
    // The file's size where it is known: what is kept is held in one block
    // of that size, made once the decision is made and the first pieces did
    // not end the reading.
    const qint64 known = file ? file->size() : 0;
    QByteArray kept;
    std::optional<ContentDigest> digest;
    std::optional<TagScan> scan;
    for (bool again = true; again;) {
        again = false;
        QByteArray window;
        qint64 window_at = 0;
        kept.clear();
        digest.emplace();
        scan.emplace(as_it_stands ? TagScan::Gives::RefusalsOnly : TagScan::Gives::ReadingDocument);
        if (metaobject != nullptr)
            decision.emplace(*metaobject);
        for (;;) {
            QByteArray &into = as_it_stands ? kept : window;
            const qint64 at = into.size();
            // A byte array holds no more; no configuration comes near it.
            if (kept.size() + window.size() + kReadPiece > kMaxDocumentBytes)
                return refuse(1, 0, QStringLiteral("документ длиннее 2 ГиБ"));
            if (kept.capacity() < kept.size() + kReadPiece && kept.size() >= kFirstBlock && !decision)
                kept.reserve(int(std::min(std::max(known + kReadPiece, 2 * qint64(kept.size())), kMaxDocumentBytes)));
            into.resize(int(at + kReadPiece));
            const qint64 n = device->read(into.data() + at, kReadPiece);
            into.resize(int(at + std::max<qint64>(n, 0)));
            if (n < 0 && file)
                return file_error(file, QFileDevice::ReadError);
            if (n <= 0)
                break;
            const char *piece = into.constData() + at;
            if (bytesDigest != nullptr)
                digest->add(piece, n);
            const int given = as_it_stands ? at : kept.size();
            if (const TagRefusal tag = scan->feed(piece, n, as_it_stands ? nullptr : &kept); tag.line != 0)
                return refuse(tag.line, 0, tag.reason);
            if (!as_it_stands && scan->lost()) {
                as_it_stands = again = true;
                break;
            }
            if (decision) {
                if (const auto kind = decision->take(kept.constData() + given, kept.size() - given)) {
                    if (*kind == DocumentKind::Other)
                        return other_document(name);
                    decision.reset();
                }
            }
            // What the scan no longer looks back at.
            if (!as_it_stands) {
                const qint64 done = scan->held_from() - window_at;
                window.remove(0, int(done));
                window_at += done;
            }
        }
        if (again) {
            if (!device->seek(0))
                return file ? file_error(file, QFileDevice::ReadError) : refuse(1, 0, device->errorString());
            continue;
        }
        // The window may have moved since the last piece: the scan is told
        // where it stands now.
        const int given = kept.size();
        if (!as_it_stands)
            scan->feed(window.constData() + window.size(), 0, &kept);
        if (const TagRefusal tag = scan->finish(as_it_stands ? nullptr : &kept); tag.line != 0)
            return refuse(tag.line, 0, tag.reason);
        if (!as_it_stands && scan->lost()) {
            as_it_stands = again = true;
            if (!device->seek(0))
                return file ? file_error(file, QFileDevice::ReadError) : refuse(1, 0, device->errorString());
            continue;
        }
        if (decision) {
            std::optional<DocumentKind> kind = decision->take(kept.constData() + given, kept.size() - given);
            if (kind.value_or(decision->end()) == DocumentKind::Other)
                return other_document(name);
        }
    }
    if (bytesDigest != nullptr)
        *bytesDigest = digest->result();
    const QByteArray &bytes = kept;

    // A file with more tags than the element limit is refused by the plain
    // scan, at half the cost of building a tree up to the limit (the scan
    // stops at a syntax error before the limit, which the parse then reports).
    const qint64 start_tags = scan->start_tags();
    if (start_tags > kMaxElements) {
        if (const TagRefusal structure = oversized_structure(bytes); structure.line != 0)
            return refuse(structure.line, 0, structure.reason);
    }

    // Without the depth limit a file of deeply nested elements would overflow
    // the stack of the reading, which recurses per level; without the count a
    // file of millions of small elements keeps it busy for many seconds.  The
    // tree is built from QXmlStreamReader, so that XML the stream reader
    // refuses (bad encoding, undeclared entities, control characters) is a
    // syntax error too; the reader is given what the scan says it is to take
    // (a configuration behind 200 MB of comment would otherwise cost a
    // gigabyte), and a refusal's line is the document's.
    XmlTree parsed;
    XmlTree::Failure failure;
    // A node for every tag and for the text after it.
    const qint64 nodes = 2 * start_tags + 2;
    // The reader takes the document a piece at a time: given it whole, it
    // would hold a copy.
    qint64 given = 0;
    const qint64 rest_at = as_it_stands ? -1 : scan->rest_given_at();
    auto next_piece = [&] {
        qint64 n = std::min(kReadPiece, bytes.size() - given);
        if (given < rest_at && given + n > rest_at)
            n = rest_at - given;
        const QByteArray piece = QByteArray::fromRawData(bytes.constData() + given, int(n));
        given += n;
        return piece;
    };
    if (!parsed.parse_plain(bytes, nodes)
        && !(parsed.parse_pieces(next_piece, bytes.size(), &failure, nodes)
             && parsed.refuse_outside_reference(bytes, &failure)))
        return refuse(as_it_stands ? failure.line : scan->document_line(failure.line), failure.column,
                      failure.limit ? failure.reason : parser_message_in_russian(failure.reason));
    tree = std::move(parsed);
    // The DOM of an earlier document is not read any more.
    static_cast<QDomDocument &>(*this) = QDomDocument();
    return 0;
}

} // namespace qvo::io
