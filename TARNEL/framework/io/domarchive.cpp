#include "domarchive.h"

#include "exceptions.h"
#include "field.h"
#include "metaobject.h"
#include "openablepath.h"
#include "qfileerror.h"
#include "serializable.h"
#include "types.h"
#include "xmldepth.h"
#include "xmlerrortext.h"
#include "xmltext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>
#include <stdexcept>

namespace qvo::io {

namespace {

const char *const kElementName = "temporary-elem-name";
const char *const kNodeName = "temporary-node-name";

// "Ошибка записи" in Windows-1251.
const char *const kWriteErrorText = "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8";

const IAtomType *as_atom(const IType *t)
{
    return dynamic_cast<const IAtomType *>(t);
}
const IClassType *as_class(const IType *t)
{
    return dynamic_cast<const IClassType *>(t);
}
const IPointerType *as_pointer(const IType *t)
{
    return dynamic_cast<const IPointerType *>(t);
}
const IContainerType *as_container(const IType *t)
{
    return dynamic_cast<const IContainerType *>(t);
}

QString local_path(const std::string &path)
{
    return QString::fromLocal8Bit(path.data(), int(path.size()));
}

// --- reading ----------------------------------------------------------------
//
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

// --- writing the text straight from the objects -----------------------------
//
// A save of the largest configuration builds about a million DOM nodes, each
// with strings of its own, only to turn them into text and drop them; most
// of that time went into the allocator.  The text is written here into one
// buffer, byte for byte as Qt's DOM writes the same tree (UTF-8, the
// archive's indentation, the DOM's escapes).  An element with two or more
// attributes is left to the DOM: the DOM writes those in an order of its
// own.

// The largest piece of text a save holds before handing it on: a whole
// configuration's text (11 MB at the largest) in one buffer took as much
// fresh memory at every process's first save, and in a virtual machine
// touching fresh memory can cost as much as making the text.
constexpr int kTextPiece = 256 * 1024;

class TextWriting;

class TextNode : public IArchiveNode
{
public:
    TextNode(TextWriting *writing, int depth) : writing(writing), depth(depth) {}
    void write_body(ISerializable *object, IMetaobject *metaobject) override;
    void read_body(ISerializable *, IMetaobject *) override {}

    TextWriting *writing;
    int depth;
    bool written = false;
};

class TextWriting
{
public:
    TextWriting(QByteArray *out, int indent, bool write_ids) : out(*out), indent(indent), write_ids(write_ids) {}

    // The document of the root; false when only the DOM can write it.
    bool document(ISerializable *root)
    {
        object_element(root, 0, kElementName);
        return !refused;
    }

    // When set, takes the text written so far whenever it has grown to
    // kTextPiece bytes, after which the buffer starts again from empty.
    std::function<void(const QByteArray &)> spill;

    // An object whose save writes no body leaves the element as the DOM
    // made it: empty, under its placeholder name.
    void object_element(ISerializable *object, int depth, const char *placeholder)
    {
        TextNode node(this, depth);
        object->save(&node);
        if (!node.written)
            empty_element(placeholder, depth);
    }

    void body(TextNode *node, ISerializable *object, IMetaobject *metaobject)
    {
        if (node->written) {
            refused = true; // a second body goes into the same element
            return;
        }
        node->written = true;
        const int depth = node->depth;
        const std::string tag = metaobject->tag_name();
        const std::string id = write_ids ? object->id() : std::string();
        int attributes = id.empty() ? 0 : 1;
        bool children = metaobject->fields_begin() == metaobject->fields_end();
        for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it) {
            if ((*it)->skipped())
                continue;
            const IAtomType *atom = kinds((*it)->type()).atom;
            if (atom != nullptr && atom->as_attribute())
                ++attributes;
            else
                children = true;
        }
        if (attributes > 1) {
            refused = true;
            return;
        }
        spaces(depth);
        out += '<';
        out.append(tag.data(), int(tag.size()));
        if (!id.empty())
            attribute("id", id);
        for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it) {
            const IAtomType *atom = kinds((*it)->type()).atom;
            if (!(*it)->skipped() && atom != nullptr && atom->as_attribute())
                attribute((*it)->name(), atom->to_string((*it)->address(object)));
        }
        if (!children) {
            out += "/>\n";
            return;
        }
        if (metaobject->fields_begin() == metaobject->fields_end()) {
            out += ">EMPTY</";
            out.append(tag.data(), int(tag.size()));
            out += ">\n";
            return;
        }
        out += ">\n";
        for (auto it = metaobject->fields_begin(); it != metaobject->fields_end() && !refused; ++it)
            if (!(*it)->skipped())
                field(*it, object, depth + 1);
        close(tag, depth);
    }

private:
    // What a type is, found once per type: a failing dynamic_cast compares
    // class names, and a large configuration asks millions of times.
    struct Kinds
    {
        const IAtomType *atom = nullptr;
        const IClassType *cls = nullptr;
        const IPointerType *pointer = nullptr;
        const IContainerType *container = nullptr;
    };
    const Kinds &kinds(const IType *type)
    {
        auto it = kinds_.find(type);
        if (it == kinds_.end())
            it = kinds_.emplace(type, Kinds{as_atom(type), as_class(type), as_pointer(type), as_container(type)}).first;
        return it->second;
    }

    void field(IField *field, ISerializable *object, int depth)
    {
        void *address = field->address(object);
        const IType *type = field->type();
        const std::string name = field->name();
        if (const IAtomType *atom = kinds(type).atom) {
            if (!atom->as_attribute())
                text_element(name, atom->to_string(address), depth);
            return;
        }
        if (const IClassType *cls = kinds(type).cls) {
            open(name, depth);
            object_element(cls->object(address), depth + 1, kNodeName);
            close(name, depth);
        } else if (const IPointerType *pointer = kinds(type).pointer) {
            pointer_element(name, pointer, address, depth);
        } else if (const IContainerType *container = kinds(type).container) {
            container_element(name, container, address, depth);
        } else {
            empty_element(name, depth);
        }
    }

    void pointer_element(const std::string &name, const IPointerType *type, void *address, int depth)
    {
        if (type->is_null(address)) {
            text_element(name, "NULL", depth);
            return;
        }
        open(name, depth);
        object_element(type->pointee(address), depth + 1, kElementName);
        close(name, depth);
    }

    void container_element(const std::string &name, const IContainerType *type, void *address, int depth)
    {
        const IType *elementType = type->element_type();
        const std::vector<void *> elements = type->elements(address);
        open(name, depth);
        const std::string sequence = "sequence";
        const IAtomType *atom = kinds(elementType).atom;
        if (atom != nullptr && atom->kind() != kind_string) {
            std::string words;
            for (void *e : elements) {
                words += atom->to_string(e);
                words += ' ';
            }
            text_element(sequence, words, depth + 1);
        } else if (elements.empty()
                   || (atom == nullptr && kinds(elementType).cls == nullptr && kinds(elementType).pointer == nullptr
                       && kinds(elementType).container == nullptr)) {
            empty_element(sequence, depth + 1);
        } else {
            open(sequence, depth + 1);
            for (void *e : elements) {
                if (refused)
                    break;
                if (atom != nullptr) {
                    text_element("string", atom->to_string(e), depth + 2);
                } else if (const IClassType *cls = kinds(elementType).cls) {
                    object_element(cls->object(e), depth + 2, kElementName);
                } else if (const IPointerType *pointer = kinds(elementType).pointer) {
                    pointer_element("ptr", pointer, e, depth + 2);
                } else if (const IContainerType *container = kinds(elementType).container) {
                    container_element("container", container, e, depth + 2);
                }
            }
            close(sequence, depth + 1);
        }
        close(name, depth);
    }

    void spaces(int depth)
    {
        if (indent > 0)
            out.append(depth * indent, ' ');
    }
    void open(const std::string &name, int depth)
    {
        spaces(depth);
        out += '<';
        out.append(name.data(), int(name.size()));
        out += ">\n";
    }
    void close(const std::string &name, int depth)
    {
        spaces(depth);
        out += "</";
        out.append(name.data(), int(name.size()));
        out += ">\n";
        piece_done();
    }
    void empty_element(const std::string &name, int depth)
    {
        spaces(depth);
        out += '<';
        out.append(name.data(), int(name.size()));
        out += "/>\n";
        piece_done();
    }
    // An element holding one text node (an empty one included).
    void text_element(const std::string &name, const std::string &value, int depth)
    {
        spaces(depth);
        out += '<';
        out.append(name.data(), int(name.size()));
        out += '>';
        escaped(value, false);
        out += "</";
        out.append(name.data(), int(name.size()));
        out += ">\n";
        piece_done();
    }
    void piece_done()
    {
        if (spill && out.size() >= kTextPiece) {
            spill(out);
            out.resize(0); // the reserved buffer stays
        }
    }
    void attribute(const std::string &name, const std::string &value)
    {
        out += ' ';
        out.append(name.data(), int(name.size()));
        out += "=\"";
        escaped(value, true);
        out += '"';
    }
    // The bytes as Latin-1 characters in UTF-8, control characters other
    // than tab, line feed and carriage return as '?' (to_dom_text), then the
    // DOM's escapes for a text node or an attribute value.
    void escaped(const std::string &bytes, bool inAttribute)
    {
        unsigned char before1 = 0, before2 = 0; // the two characters before
        const char *const data = bytes.data();
        const std::size_t size = bytes.size();
        for (std::size_t i = 0; i < size; ++i) {
            // A run of characters that stay as they are goes in at once: a
            // large configuration writes millions of values.
            std::size_t run = i;
            while (run < size && unchanged(static_cast<unsigned char>(data[run]), inAttribute))
                ++run;
            if (run > i) {
                out.append(data + i, int(run - i));
                before2 = run - i >= 2 ? static_cast<unsigned char>(data[run - 2]) : before1;
                before1 = static_cast<unsigned char>(data[run - 1]);
                i = run - 1;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(data[i]);
            if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
                c = '?';
            if (c == '<') {
                out += "&lt;";
            } else if (inAttribute && c == '"') {
                out += "&quot;";
            } else if (c == '&') {
                out += "&amp;";
            } else if (c == '>' && before1 == ']' && before2 == ']') {
                out += "&gt;";
            } else if (inAttribute && c == 0x0A) {
                out += "&#xa;";
            } else if (c == 0x0D) {
                out += "&#xd;";
            } else if (inAttribute && c == 0x09) {
                out += "&#x9;";
            } else if (c < 0x80) {
                out += char(c);
            } else {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            }
            before2 = before1;
            before1 = c;
        }
    }

    // Whether escaped writes the character as it is.
    static bool unchanged(unsigned char c, bool inAttribute)
    {
        if (c >= 0x20 && c < 0x80)
            return c != '<' && c != '&' && c != '>' && !(inAttribute && c == '"');
        return !inAttribute && (c == 0x09 || c == 0x0A);
    }

    QByteArray &out;
    const int indent;
    const bool write_ids;
    bool refused = false;
    std::unordered_map<const IType *, Kinds> kinds_;
};

void TextNode::write_body(ISerializable *object, IMetaobject *metaobject)
{
    writing->body(this, object, metaobject);
}

// Where a save's text goes, a piece at a time.  While the text agrees with
// the old file it is only compared with it, so that a file already holding
// the text is left alone, time stamp included.  From the first difference
// on it goes into a new file, which starts with the old file's bytes that
// agreed and replaces the old file only once complete.
class TextPieces
{
public:
    // compare: read the old file while the text agrees with it.
    TextPieces(const QString &name, bool compare) : old_(name), file_(name)
    {
        comparing_ = compare && QFileInfo(name).isFile() && old_.open(QIODevice::ReadOnly);
    }

    void take(const QByteArray &piece)
    {
        if (failure_ != 0)
            return;
        total_ += piece.size();
        if (comparing_) {
            if (agrees(piece)) {
                agreed_ += piece.size();
                return;
            }
            if (!start_new())
                return;
        } else if (!file_.isOpen() && !start_new()) {
            return;
        }
        if (file_.write(piece) != piece.size())
            failure_ = QFileDevice::WriteError;
    }

    // After the last piece: whether the old file holds exactly the text, in
    // which case nothing was written; otherwise the new file has all of it
    // unless failure() says otherwise.
    bool unchanged()
    {
        if (failure_ == 0 && comparing_ && old_.size() == agreed_)
            return true;
        if (failure_ == 0 && !file_.isOpen())
            start_new();
        return false;
    }

    // The status of a failed open or write (0: none); file() tells more.
    int failure() const { return failure_; }
    // The old file could not be read again for the part the text agreed
    // with: the text must be written without comparing.
    bool again() const { return again_; }
    QSaveFile &file() { return file_; }
    qint64 size() const { return total_; }

private:
    bool agrees(const QByteArray &piece)
    {
        read_.resize(piece.size());
        return old_.read(read_.data(), read_.size()) == read_.size()
               && std::memcmp(read_.constData(), piece.constData(), std::size_t(piece.size())) == 0;
    }

    bool start_new()
    {
        comparing_ = false;
        if (!file_.open(QIODevice::WriteOnly)) {
            failure_ = QFileDevice::OpenError;
            return false;
        }
        if (agreed_ > 0 && !old_.seek(0)) {
            again_ = true;
            failure_ = QFileDevice::ReadError;
            return false;
        }
        for (qint64 at = 0; at < agreed_; at += read_.size()) {
            read_.resize(int(std::min<qint64>(kTextPiece, agreed_ - at)));
            if (old_.read(read_.data(), read_.size()) != read_.size()) {
                again_ = true;
                failure_ = QFileDevice::ReadError;
                return false;
            }
            if (file_.write(read_) != read_.size()) {
                failure_ = QFileDevice::WriteError;
                return false;
            }
        }
        old_.close();
        return true;
    }

    QFile old_;
    QSaveFile file_;
    bool comparing_ = false;
    // Bytes of the text, and how many of them agreed with the old file's
    // first bytes while comparing.
    qint64 total_ = 0;
    qint64 agreed_ = 0;
    // The old file's bytes read for one piece, reused.
    QByteArray read_;
    int failure_ = 0;
    bool again_ = false;
};

} // namespace

// --- the object graph -------------------------------------------------------

void DOMArchive::serialize(ISerializable *root)
{
    QDomElement element = createElement(QLatin1String(kElementName));
    appendChild(element);
    write_object(element, root);
}

void DOMArchive::deserialize(ISerializable *root)
{
    if (tree_.empty())
        read_object(documentElement(), root);
    else
        Reading<TreeView>(TreeView{&tree_}).read_object(tree_.document_element(), root);
}

void DOMArchive::write_object(QDomElement element, ISerializable *object)
{
    DOMArchiveNode node(&element, this);
    object->save(&node);
}

void DOMArchive::read_object(QDomElement element, ISerializable *object)
{
    Reading<DomView>().read_object(element, object);
}

void DOMArchive::write_body(QDomElement element, ISerializable *object, IMetaobject *metaobject)
{
    element.setTagName(to_dom(metaobject->tag_name()));
    if (write_ids) {
        const std::string id = object->id();
        if (!id.empty())
            element.setAttribute(QStringLiteral("id"), to_dom_text(id));
    }
    if (metaobject->fields_begin() == metaobject->fields_end()) {
        element.appendChild(createTextNode(QStringLiteral("EMPTY")));
        return;
    }
    for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
        if (!(*it)->skipped())
            write_field(element, *it, object);
}

void DOMArchive::read_body(QDomElement element, ISerializable *object, IMetaobject *metaobject)
{
    Reading<DomView>().read_body(element, object, metaobject);
}

void DOMArchive::write_field(QDomElement element, IField *field, ISerializable *object)
{
    void *address = field->address(object);
    const IType *type = field->type();
    const QString name = to_dom(field->name());

    if (const IAtomType *atom = as_atom(type)) {
        if (atom->as_attribute()) {
            element.setAttribute(name, to_dom_text(atom->to_string(address)));
            return;
        }
        QDomElement child = createElement(name);
        element.appendChild(child);
        write_atom(child, atom, address);
        return;
    }
    QDomElement child = createElement(name);
    element.appendChild(child);
    if (const IClassType *cls = as_class(type)) {
        QDomElement inner = createElement(QLatin1String(kNodeName));
        child.appendChild(inner);
        write_object(inner, cls->object(address));
    } else if (const IPointerType *pointer = as_pointer(type)) {
        write_pointer(child, pointer, address);
    } else if (const IContainerType *container = as_container(type)) {
        write_container(child, container, address);
    }
}

void DOMArchive::write_atom(QDomElement element, const IAtomType *type, const void *address)
{
    element.appendChild(createTextNode(to_dom_text(type->to_string(address))));
}

void DOMArchive::write_pointer(QDomElement element, const IPointerType *type, void *address)
{
    if (type->is_null(address)) {
        element.appendChild(createTextNode(QStringLiteral("NULL")));
        return;
    }
    // Pointer types point at serialisable objects.
    QDomElement child = createElement(QLatin1String(kElementName));
    element.appendChild(child);
    write_object(child, type->pointee(address));
}

void DOMArchive::write_container(QDomElement element, const IContainerType *type, void *address)
{
    QDomElement sequence = createElement(QStringLiteral("sequence"));
    element.appendChild(sequence);
    const IType *elementType = type->element_type();
    const std::vector<void *> elements = type->elements(address);

    if (const IAtomType *atom = as_atom(elementType)) {
        if (atom->kind() == kind_string) {
            for (void *e : elements) {
                QDomElement s = createElement(QStringLiteral("string"));
                sequence.appendChild(s);
                write_atom(s, atom, e);
            }
        } else {
            QString text;
            for (void *e : elements) {
                text += to_dom_text(atom->to_string(e));
                text += QLatin1Char(' ');
            }
            sequence.appendChild(createTextNode(text));
        }
    } else if (const IClassType *cls = as_class(elementType)) {
        for (void *e : elements) {
            QDomElement child = createElement(QLatin1String(kElementName));
            sequence.appendChild(child);
            write_object(child, cls->object(e));
        }
    } else if (const IPointerType *pointer = as_pointer(elementType)) {
        for (void *e : elements) {
            QDomElement child = createElement(QStringLiteral("ptr"));
            sequence.appendChild(child);
            write_pointer(child, pointer, e);
        }
    } else if (const IContainerType *container = as_container(elementType)) {
        for (void *e : elements) {
            QDomElement child = createElement(QStringLiteral("container"));
            sequence.appendChild(child);
            write_container(child, container, e);
        }
    }
}

// --- files and devices ------------------------------------------------------

int DOMArchive::read_file(const std::string &path)
{
    const QString name = local_path(path);
    // A pipe or device in place of the file would hold the thread in open()
    // or read(): refused as a file that cannot be opened.
    if (!zor::files::mayOpen(name, zor::files::Use::Read))
        return refused_file(name);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return file_error(&file, QFileDevice::OpenError);
    return parse(&file);
}

int DOMArchive::write_file(const std::string &path)
{
    return write_bytes(path, nullptr);
}

int DOMArchive::write_file(const std::string &path, ISerializable *root)
{
    return write_bytes(path, root);
}

int DOMArchive::write_bytes(const std::string &path, ISerializable *root)
{
    const QString name = local_path(path);
    // The file is read back later, so it must be a regular one: the save
    // would otherwise put a file in place of a pipe, socket or device node.
    // Refused as a file that cannot be opened; the node stays.
    if (!zor::files::mayOpen(name, zor::files::Use::Read))
        return refused_file(name);
    // The workbench saves at every start and every "Применить": a file that
    // already holds these bytes keeps them, and its time stamp.
    if (root != nullptr) {
        // The text is written a piece at a time; a second pass, without
        // comparing, only when the old file could not be read again.
        for (const bool compare : {true, false}) {
            TextPieces pieces(name, compare);
            QByteArray piece;
            piece.reserve(kTextPiece + kTextPiece / 4);
            TextWriting writing(&piece, indent, write_ids);
            writing.spill = [&pieces](const QByteArray &text) { pieces.take(text); };
            if (!writing.document(root))
                break; // for the DOM; a new file begun is dropped unused
            pieces.take(piece);
            if (pieces.unchanged())
                return 0;
            if (pieces.again())
                continue;
            if (pieces.failure() != 0)
                return file_error(&pieces.file(), pieces.failure()); // the old file stays
            return commit(pieces.file(), pieces.size());
        }
        serialize(root);
    }
    const QByteArray bytes = text();
    if (holds(name, bytes))
        return 0;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return file_error(&file, QFileDevice::OpenError);
    if (file.write(bytes) != bytes.size())
        return file_error(&file, QFileDevice::WriteError); // the old file stays
    return commit(file, bytes.size());
}

int DOMArchive::commit(QSaveFile &file, qint64 count)
{
    if (!file.flush())
        return file_error(&file, QFileDevice::WriteError); // the old file stays
    if (file.size() != count) {
        file.cancelWriting();
        if (throw_on_error)
            throw std::runtime_error(kWriteErrorText);
        return 2;
    }
    if (!file.commit())
        return file_error(&file, QFileDevice::WriteError);
    if (QFileInfo(file.fileName()).size() != count) {
        if (throw_on_error)
            throw std::runtime_error(kWriteErrorText);
        return 2;
    }
    return 0;
}

int DOMArchive::read(QIODevice *device)
{
    device->open(QIODevice::ReadOnly);
    return parse(device);
}

int DOMArchive::write(QIODevice *device)
{
    device->open(QIODevice::WriteOnly);
    qint64 count = 0;
    if (write_to_device(device, &count) == 0)
        return 0;
    if (throw_on_error)
        throw exception("Device write failed", 101);
    return 101;
}

int DOMArchive::parse(QIODevice *device)
{
    const QByteArray bytes = device->readAll();
    auto *file = qobject_cast<QFileDevice *>(device);
    if (file && file->error() != QFileDevice::NoError)
        return file_error(file, QFileDevice::ReadError);

    const QString name = file ? file->fileName() : QString();
    // Status 100, or the refusal's text naming the file and the place.
    auto refuse = [&](qint64 line, qint64 column, const QString &reason) {
        if (throw_on_error)
            throw std::runtime_error(located_message(name, line, column, reason).toUtf8().toStdString());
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
    tree_ = std::move(parsed);
    // The DOM of an earlier document is not read any more.
    static_cast<QDomDocument &>(*this) = QDomDocument();
    return 0;
}

int DOMArchive::write_to_device(QIODevice *device, qint64 *count)
{
    const QByteArray bytes = text();
    *count = bytes.size();
    return device->write(bytes) == bytes.size() ? 0 : 2;
}

QByteArray DOMArchive::text() const
{
    return toByteArray(indent);
}

bool DOMArchive::text_of(ISerializable *root, QByteArray *bytes, qint64 expected) const
{
    // One buffer with room for what the file held before: growing it step by
    // step would copy a large text again and again.
    QByteArray text;
    text.reserve(int(std::min<qint64>(std::max<qint64>(expected + 4096, 64 * 1024), 1 << 30)));
    if (!TextWriting(&text, indent, write_ids).document(root)) {
        bytes->clear();
        return false;
    }
    *bytes = std::move(text);
    return true;
}

bool DOMArchive::holds(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    if (!QFileInfo(name).isFile() || file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    // Compared a piece at a time: a second copy of a large file is not needed.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray piece;
    for (qint64 at = 0; at < bytes.size(); at += kPiece) {
        const qint64 n = std::min(kPiece, bytes.size() - at);
        piece = file.read(n);
        if (piece.size() != n || std::memcmp(piece.constData(), bytes.constData() + at, std::size_t(n)) != 0)
            return false;
    }
    return file.atEnd();
}

int DOMArchive::refused_file(const QString &name)
{
    if (throw_on_error)
        throw utils::QFileError(QFileDevice::OpenError, name);
    return QFileDevice::OpenError;
}

int DOMArchive::file_error(QFileDevice *device, int fallback)
{
    // A failure that the device does not report still must not read as success.
    int code = int(device->error());
    if (code == QFileDevice::NoError)
        code = fallback;
    if (throw_on_error)
        throw utils::QFileError(code, device->fileName());
    return code;
}

// --- node -------------------------------------------------------------------

void DOMArchiveNode::write_body(ISerializable *object, IMetaobject *metaobject)
{
    archive->write_body(*element, object, metaobject);
}

void DOMArchiveNode::read_body(ISerializable *object, IMetaobject *metaobject)
{
    archive->read_body(*element, object, metaobject);
}

} // namespace qvo::io
