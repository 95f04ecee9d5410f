#include "textwriting.h"

#include "archive.h"
#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "serializable.h"
#include "types.h"

#include <string>

namespace qvo::io {

namespace {

// A save of the largest configuration builds about a million DOM nodes, each
// with strings of its own, only to turn them into text and drop them; most
// of that time went into the allocator.  The text is written here into one
// buffer, byte for byte as Qt's DOM writes the same tree (UTF-8, the
// archive's indentation, the DOM's escapes).  An element with two or more
// attributes is left to the DOM: the DOM writes those in an order of its
// own.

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
            const IAtomType *atom = as_atom((*it)->type());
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
            const IAtomType *atom = as_atom((*it)->type());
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
    void field(IField *field, ISerializable *object, int depth)
    {
        void *address = field->address(object);
        const IType *type = field->type();
        const std::string name = field->name();
        if (const IAtomType *atom = as_atom(type)) {
            if (!atom->as_attribute())
                text_element(name, atom->to_string(address), depth);
            return;
        }
        if (const IClassType *cls = as_class(type)) {
            open(name, depth);
            object_element(cls->object(address), depth + 1, kNodeName);
            close(name, depth);
        } else if (const IPointerType *pointer = as_pointer(type)) {
            pointer_element(name, pointer, address, depth);
        } else if (const IContainerType *container = as_container(type)) {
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
        const IAtomType *atom = as_atom(elementType);
        if (atom != nullptr && atom->kind() != kind_string) {
            std::string words;
            for (void *e : elements) {
                words += atom->to_string(e);
                words += ' ';
            }
            text_element(sequence, words, depth + 1);
        } else if (elements.empty()
                   || (atom == nullptr && as_class(elementType) == nullptr && as_pointer(elementType) == nullptr
                       && as_container(elementType) == nullptr)) {
            empty_element(sequence, depth + 1);
        } else {
            open(sequence, depth + 1);
            for (void *e : elements) {
                if (refused)
                    break;
                if (atom != nullptr) {
                    text_element("string", atom->to_string(e), depth + 2);
                } else if (const IClassType *cls = as_class(elementType)) {
                    object_element(cls->object(e), depth + 2, kElementName);
                } else if (const IPointerType *pointer = as_pointer(elementType)) {
                    pointer_element("ptr", pointer, e, depth + 2);
                } else if (const IContainerType *container = as_container(elementType)) {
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
};

void TextNode::write_body(ISerializable *object, IMetaobject *metaobject)
{
    writing->body(this, object, metaobject);
}

} // namespace

bool write_text(ISerializable *root, int indent, bool write_ids, QByteArray *out,
                const std::function<void(const QByteArray &)> &spill)
{
    TextWriting writing(out, indent, write_ids);
    writing.spill = spill;
    return writing.document(root);
}

} // namespace qvo::io
