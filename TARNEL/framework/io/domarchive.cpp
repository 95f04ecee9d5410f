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

#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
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

// The text that starts a node's content: its leading text children joined
// (the parser may split one text at references); no text gives "".
std::string leading_text(const QDomNode &node)
{
    QString text;
    for (QDomNode child = node.firstChild(); !child.isNull() && child.isText(); child = child.nextSibling())
        text += child.toText().data();
    return from_dom(text);
}

QString local_path(const std::string &path)
{
    return QString::fromLocal8Bit(path.data(), int(path.size()));
}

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
    read_object(documentElement(), root);
}

void DOMArchive::write_object(QDomElement element, ISerializable *object)
{
    DOMArchiveNode node(&element, this);
    object->save(&node);
}

void DOMArchive::read_object(QDomElement element, ISerializable *object)
{
    DOMArchiveNode node(&element, this);
    object->load(&node);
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
    metaobject->reset(object);
    for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
        if (!(*it)->skipped())
            read_field(element, *it, object);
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

void DOMArchive::read_field(QDomElement element, IField *field, ISerializable *object)
{
    const IType *type = field->type();
    const QString name = to_dom(field->name());
    const QDomElement child = element.firstChildElement(name);
    const IAtomType *atom = as_atom(type);

    if (child.isNull()) {
        if (atom && element.hasAttribute(name))
            atom->from_string(field->address(object), from_dom(element.attribute(name)));
        return;
    }
    void *address = field->address(object);
    if (atom)
        read_atom(child, atom, address);
    else if (const IClassType *cls = as_class(type))
        read_object(child.firstChildElement(), cls->object(address));
    else if (const IPointerType *pointer = as_pointer(type))
        read_pointer(child, pointer, address);
    else if (const IContainerType *container = as_container(type))
        read_container(child, container, address);
}

void DOMArchive::write_atom(QDomElement element, const IAtomType *type, const void *address)
{
    element.appendChild(createTextNode(to_dom_text(type->to_string(address))));
}

void DOMArchive::read_atom(QDomElement element, const IAtomType *type, void *address)
{
    type->from_string(address, leading_text(element));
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

void DOMArchive::read_pointer(QDomElement element, const IPointerType *type, void *address)
{
    const QDomNode first = element.firstChild();
    if (first.isText() && leading_text(element) == "NULL") {
        type->set_null(address);
        return;
    }
    const QDomElement child = first.toElement();
    type->create(address, child.isNull() ? std::string() : from_dom(child.tagName()));
    if (!type->is_null(address))
        read_object(child, type->pointee(address));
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

void DOMArchive::read_container(QDomElement element, const IContainerType *type, void *address)
{
    const IType *elementType = type->element_type();
    const IAtomType *atom = as_atom(elementType);

    if (atom && atom->kind() != kind_string) {
        const QString text = to_dom(leading_text(element.firstChildElement(QStringLiteral("sequence"))));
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
    const QDomNode sequence = element.firstChild();
    std::size_t count = 0;
    for (QDomNode child = sequence.firstChild(); !child.isNull(); child = child.nextSibling())
        ++count;
    if (type->resizable())
        type->resize(address, count);
    const std::vector<void *> elements = type->elements(address);
    const IClassType *cls = as_class(elementType);
    const IPointerType *pointer = as_pointer(elementType);
    const IContainerType *container = as_container(elementType);
    QDomNode child = sequence.firstChild();
    for (std::size_t i = 0; i < elements.size() && !child.isNull(); ++i, child = child.nextSibling()) {
        if (atom)
            atom->from_string(elements[i], leading_text(child));
        else if (cls)
            read_object(child.toElement(), cls->object(elements[i]));
        else if (pointer)
            read_pointer(child.toElement(), pointer, elements[i]);
        else if (container)
            read_container(child.toElement(), container, elements[i]);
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
    const QString name = local_path(path);
    // The file is read back later, so it must be a regular one: the save
    // would otherwise put a file in place of a pipe, socket or device node.
    // Refused as a file that cannot be opened; the node stays.
    if (!zor::files::mayOpen(name, zor::files::Use::Read))
        return refused_file(name);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return file_error(&file, QFileDevice::OpenError);
    qint64 count = 0;
    if (write_to_device(&file, &count) != 0 || !file.flush())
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
    // Before any reader sees the tags: Qt's stream reader takes time that
    // grows with the square of one tag's attribute count.
    if (const TagRefusal tag = oversized_tag(bytes); tag.line != 0) {
        if (throw_on_error)
            throw std::runtime_error(located_message(name, tag.line, 0, tag.reason).toUtf8().toStdString());
        return 100;
    }

    // Without the depth limit a file of deeply nested elements overflows the
    // stack inside the DOM parser and the program dies; without the count a
    // file of millions of small elements keeps it busy for many seconds.
    if (const TagRefusal structure = oversized_structure(bytes); structure.line != 0) {
        if (throw_on_error)
            throw std::runtime_error(located_message(name, structure.line, 0, structure.reason).toUtf8().toStdString());
        return 100;
    }

    // The DOM is built from the same stream reader as the depth scan: Qt's
    // other DOM front end accepts bytes that the stream reader refuses (badly
    // encoded text, undeclared entities, unbalanced entity text) and goes on
    // past them, where the scan could not follow it.
    QXmlStreamReader reader(bytes);
    set_up_xml_reader(&reader);
    QDomDocument parsed;
    QString message;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(&reader, false, &message, &line, &column)) {
        if (throw_on_error)
            throw std::runtime_error(
                located_message(name, line, column, parser_message_in_russian(message)).toUtf8().toStdString());
        return 100;
    }
    static_cast<QDomDocument &>(*this) = parsed;
    return 0;
}

int DOMArchive::write_to_device(QIODevice *device, qint64 *count)
{
    const QByteArray bytes = toByteArray(indent);
    *count = bytes.size();
    return device->write(bytes) == bytes.size() ? 0 : 2;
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
