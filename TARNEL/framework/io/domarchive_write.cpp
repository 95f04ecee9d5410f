// The DOM writer: the objects written into the archive's DOM document.
#include "domarchive.h"

#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "serializable.h"
#include "types.h"
#include "xmltext.h"

namespace qvo::io {

// The root element is attached before it is filled. QDomElement is a handle to shared data, so
// what the calls below change through their by-value copies shows in the document.
void DOMArchive::serialize(ISerializable *root)
{
    QDomElement element = createElement(QLatin1String(kElementName));
    appendChild(element);
    write_object(element, root);
}

void DOMArchive::write_object(QDomElement element, ISerializable *object)
{
    // The node points to this call's own element, so it must not be used after save returns. The
    // object's save hands its metaobject to the node's write_body, which leads back to the
    // archive.
    DOMArchiveNode node(&element, this);
    object->save(&node);
}

void DOMArchive::write_body(QDomElement element, ISerializable *object, IMetaobject *metaobject)
{
    // Until here the element bears a provisional name; the class, and so the tag, is known only
    // once the metaobject arrives.
    element.setTagName(to_dom(metaobject->tag_name()));
    if (write_ids) {
        const std::string id = object->id();
        if (!id.empty())
            element.setAttribute(QStringLiteral("id"), to_dom_text(id));
    }
    // Skipped fields count here: a class whose fields are all skipped gets no EMPTY text.
    if (metaobject->fields_begin() == metaobject->fields_end()) {
        element.appendChild(createTextNode(QStringLiteral("EMPTY")));
        return;
    }
    for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
        if (!(*it)->skipped())
            write_field(element, *it, object);
}

void DOMArchive::write_field(QDomElement element, IField *field, ISerializable *object)
{
    void *address = field->address(object);
    const IType *type = field->type();
    const QString name = to_dom(field->name());

    if (const IAtomType *atom = as_atom(type)) {
        // An attribute goes on the object's own element, without a child: field n with value 5
        // gives n="5" there, otherwise <n>5</n>.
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
        // An embedded object sits one level below its field's element, since write_body renames
        // the element it is given and would otherwise overwrite the field's name.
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
    // null_pointer_text recognises this word when it is read, so the two must stay alike.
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
        // Strings get an element each, because a space within one would look like the separator
        // used for the other atoms.
        if (atom->kind() == kind_string) {
            for (void *e : elements) {
                QDomElement s = createElement(QStringLiteral("string"));
                sequence.appendChild(s);
                write_atom(s, atom, e);
            }
        } else {
            // Each value is followed by a space, the last too: 1, 2, 3 become "1 2 3 ". With no
            // elements the text is empty.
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
            // The ptr element keeps a null pointer's place in the sequence, as write_pointer puts
            // either the NULL text or the object inside it.
            QDomElement child = createElement(QStringLiteral("ptr"));
            sequence.appendChild(child);
            write_pointer(child, pointer, e);
        }
    } else if (const IContainerType *container = as_container(elementType)) {
        for (void *e : elements) {
            QDomElement child = createElement(QStringLiteral("container"));
            sequence.appendChild(child);
            // The recursion gives every inner container a sequence of its own, so nesting of any
            // depth keeps its grouping.
            write_container(child, container, e);
        }
    }
}

void DOMArchiveNode::write_body(ISerializable *object, IMetaobject *metaobject)
{
    archive->write_body(*element, object, metaobject);
}

} // namespace qvo::io
