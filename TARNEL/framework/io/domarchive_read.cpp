// Reading: a file or device parsed into the archive's tree, and the tree or
// a DOM read into the objects.
#include "domarchive.h"

#include "contentdigest.h"
#include "documentkind.h"
#include "domarchive_parts.h"
#include "exceptions.h"
#include "field.h"
#include "metaobject.h"
#include "openablepath.h"
#include "serializable.h"
#include "tagscan.h"
#include "types.h"
#include "xmldepth.h"
#include "xmlerrortext.h"
#include "xmltext.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qvo::io {

namespace {

// The object graph is read from a DOM (a document set by hand) or from the
// archive's own tree (a document read from a file or device) by the same
// code; a view says what a node is, which children it has and what it holds.

// Qt's DOM.
struct DomView
{
    using Node = QDomNode;
    bool is_null(const Node &n) const { return n.isNull(); }
    bool is_text(const Node &n) const { return n.isText(); }
    Node first_child(const Node &n) const { return n.firstChild(); }
    Node next_sibling(const Node &n) const { return n.nextSibling(); }
    // The node when it is an element, else the null node.
    Node as_element(const Node &n) const { return n.toElement(); }
    // The first child element so named; an empty name takes any.
    Node first_child_element(const Node &n, const QString &name) const { return n.firstChildElement(name); }
    QString tag_name(const Node &n) const { return n.toElement().tagName(); }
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

// The archive's tree.
struct TreeView
{
    using Node = int;
    const XmlTree *tree;
    bool is_null(int n) const { return n == XmlTree::kNone; }
    bool is_text(int n) const { return n != XmlTree::kNone && tree->kind(n) == XmlTree::Kind::Text; }
    int first_child(int n) const { return tree->first_child(n); }
    int next_sibling(int n) const { return tree->next_sibling(n); }
    int as_element(int n) const
    {
        return n != XmlTree::kNone && tree->kind(n) == XmlTree::Kind::Element ? n : XmlTree::kNone;
    }
    int first_child_element(int n, const QString &name) const
    {
        for (int child = first_child(n); child != XmlTree::kNone; child = next_sibling(child))
            if (tree->kind(child) == XmlTree::Kind::Element && (name.isEmpty() || tree->text(child) == name))
                return child;
        return XmlTree::kNone;
    }
    QString tag_name(int n) const { return as_element(n) == XmlTree::kNone ? QString() : tree->text(n).toString(); }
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

template<typename View>
class Reading
{
public:
    using Node = typename View::Node;
    explicit Reading(View view = View()) : view(view) {}

    void read_object(const Node &element, ISerializable *object);
    void read_body(const Node &element, ISerializable *object, IMetaobject *metaobject);

private:
    // The text that starts a node's content: its leading text children joined
    // (the parser may split one text at references); no text gives "".
    std::string leading_text(const Node &node) const;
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
std::string Reading<View>::leading_text(const Node &node) const
{
    QString text;
    for (Node child = view.first_child(node); !view.is_null(child) && view.is_text(child);
         child = view.next_sibling(child))
        view.append_text(&text, child);
    return from_dom(text);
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
        if (!(*it)->skipped())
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
            atom->from_string(field->address(object), from_dom(value));
        return;
    }
    void *address = field->address(object);
    if (atom)
        read_atom(child, atom, address);
    else if (const IClassType *cls = as_class(type))
        read_object(view.first_child_element(child, QString()), cls->object(address));
    else if (const IPointerType *pointer = as_pointer(type))
        read_pointer(child, pointer, address);
    else if (const IContainerType *container = as_container(type))
        read_container(child, container, address);
}

template<typename View>
void Reading<View>::read_atom(const Node &element, const IAtomType *type, void *address)
{
    type->from_string(address, leading_text(element));
}

template<typename View>
void Reading<View>::read_pointer(const Node &element, const IPointerType *type, void *address)
{
    const Node first = view.first_child(element);
    if (view.is_text(first) && leading_text(element) == "NULL") {
        type->set_null(address);
        return;
    }
    const Node child = view.as_element(first);
    type->create(address, view.is_null(child) ? std::string() : from_dom(view.tag_name(child)));
    if (!type->is_null(address))
        read_object(child, type->pointee(address));
}

template<typename View>
void Reading<View>::read_container(const Node &element, const IContainerType *type, void *address)
{
    const IType *elementType = type->element_type();
    const IAtomType *atom = as_atom(elementType);

    if (atom && atom->kind() != kind_string) {
        const QString text = to_dom(leading_text(view.first_child_element(element, QStringLiteral("sequence"))));
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (type->resizable())
            type->resize(address, std::size_t(words.size()));
        const std::vector<void *> elements = type->elements(address);
        const std::size_t n = std::min(elements.size(), std::size_t(words.size()));
        for (std::size_t i = 0; i < n; ++i)
            atom->from_string(elements[i], from_dom(words.at(int(i))));
        return;
    }

    // The children are walked by sibling links: a node list would be built
    // and held beside the document for every container.
    const Node sequence = view.first_child(element);
    std::size_t count = 0;
    for (Node child = view.first_child(sequence); !view.is_null(child); child = view.next_sibling(child))
        ++count;
    if (type->resizable())
        type->resize(address, count);
    const std::vector<void *> elements = type->elements(address);
    const IClassType *cls = as_class(elementType);
    const IPointerType *pointer = as_pointer(elementType);
    const IContainerType *container = as_container(elementType);
    Node child = view.first_child(sequence);
    for (std::size_t i = 0; i < elements.size() && !view.is_null(child); ++i, child = view.next_sibling(child)) {
        if (atom)
            atom->from_string(elements[i], leading_text(child));
        else if (cls)
            read_object(view.as_element(child), cls->object(elements[i]));
        else if (pointer)
            read_pointer(view.as_element(child), pointer, elements[i]);
        else if (container)
            read_container(view.as_element(child), container, elements[i]);
    }
}

// Whether the document, as the reading finds it, is one of the class's: its
// root bears the class's tag, or a section the reading reads for a field
// holds what the writers put there (own_content) where the reading takes
// the field's content from.
template<typename View>
bool read_as_of(const View &view, const typename View::Node &root, const IMetaobject &metaobject)
{
    using Node = typename View::Node;
    if (view.is_null(root))
        return false;
    if (view.tag_name(root) == to_dom(metaobject.tag_name()))
        return true;
    for (auto it = metaobject.fields_begin(); it != metaobject.fields_end(); ++it) {
        const IType *type = (*it)->type();
        if ((*it)->skipped() || as_atom(type))
            continue;
        const Node section = view.first_child_element(root, to_dom((*it)->name()));
        if (view.is_null(section))
            continue;
        Node content;
        const IContainerType *container = as_container(type);
        const IAtomType *atoms = container ? as_atom(container->element_type()) : nullptr;
        if (as_class(type))
            content = view.first_child_element(section, QString());
        else if (atoms && atoms->kind() != kind_string)
            content = view.first_child_element(section, QStringLiteral("sequence"));
        else
            content = view.as_element(view.first_child(section));
        if (!view.is_null(content) && own_content(type, view.tag_name(content)))
            return true;
    }
    return false;
}

} // namespace

bool DOMArchive::reads_as_of(const IMetaobject &metaobject) const
{
    if (tree.empty())
        return read_as_of(DomView(), documentElement(), metaobject);
    return read_as_of(TreeView{&tree}, tree.document_element(), metaobject);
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
    // Another program's document may be hundreds of megabytes: read and
    // built whole, only to be refused, it would cost as many seconds and
    // several times its size in memory.
    if (metaobject != nullptr) {
        if (document_kind(&file, *metaobject) == DocumentKind::Other)
            throw OtherDocument(name.toUtf8().toStdString());
        if (!file.seek(0))
            return file_error(&file, QFileDevice::ReadError);
    }
    return parse(&file, &digest);
}

int DOMArchive::read(QIODevice *device)
{
    device->open(QIODevice::ReadOnly);
    return parse(device, nullptr);
}

int DOMArchive::parse(QIODevice *device, QByteArray *bytesDigest)
{
    const QByteArray bytes = device->readAll();
    auto *file = qobject_cast<QFileDevice *>(device);
    if (file && file->error() != QFileDevice::NoError)
        return file_error(file, QFileDevice::ReadError);
    if (bytesDigest != nullptr)
        *bytesDigest = ContentDigest::of(bytes);

    const QString name = file ? file->fileName() : QString();
    // Status 100, or the refusal's text naming the file and the place.
    auto refuse = [&](qint64 line, qint64 column, const QString &reason) {
        if (throw_on_error)
            throw SyntaxError(located_message(name, line, column, reason).toUtf8().toStdString(),
                              located_message(QString(), line, column, reason).toUtf8().toStdString());
        return 100;
    };
    // Before any reader sees the tags: Qt's stream reader takes time that
    // grows with the square of one tag's attribute count.
    qint64 start_tags = 0;
    if (const TagRefusal tag = oversized_tag(bytes, &start_tags); tag.line != 0)
        return refuse(tag.line, 0, tag.reason);
    // A file with more tags than the element limit is refused by the plain
    // scan, at half the cost of building a tree up to the limit (the scan
    // stops at a syntax error before the limit, which the parse then reports).
    if (start_tags > kMaxElements) {
        if (const TagRefusal structure = oversized_structure(bytes); structure.line != 0)
            return refuse(structure.line, 0, structure.reason);
    }

    // Without the depth limit a file of deeply nested elements would overflow
    // the stack of the reading, which recurses per level; without the count a
    // file of millions of small elements keeps it busy for many seconds.  The
    // tree is built from QXmlStreamReader, so that XML the stream reader
    // refuses (bad encoding, undeclared entities, control characters) is a
    // syntax error too.
    XmlTree parsed;
    XmlTree::Failure failure;
    // A node for every tag and for the text after it.
    if (!parsed.parse(bytes, &failure, 2 * start_tags + 2))
        return refuse(failure.line, failure.column,
                      failure.limit ? failure.reason : parser_message_in_russian(failure.reason));
    tree = std::move(parsed);
    // The DOM of an earlier document is not read any more.
    static_cast<QDomDocument &>(*this) = QDomDocument();
    return 0;
}

} // namespace qvo::io
