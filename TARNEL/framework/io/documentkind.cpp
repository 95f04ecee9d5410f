#include "documentkind.h"

#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "xmldepth.h"
#include "xmltext.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace qvo::io {

namespace {

// Whether an element so tagged is an object of the class: its own tag, or,
// for a class with replacements, one of theirs.
bool tagged_of(IMetaobject &metaobject, const QString &tag)
{
    if (tag == to_dom(metaobject.tag_name()))
        return true;
    return metaobject.has_replacements() && metaobject.resolve(from_dom(tag), false) != nullptr;
}

// Whether an element so tagged, the first one inside the element of a field
// of this type, is what the writers put there.
bool own_content(const IType *type, const QString &tag)
{
    if (const IClassType *cls = as_class(type))
        return tag == to_dom(cls->metaobject()->tag_name());
    if (as_container(type))
        return tag == QLatin1String("sequence");
    if (const IPointerType *pointer = as_pointer(type)) {
        if (const IClassType *target = as_class(pointer->target_type()))
            return tagged_of(*target->metaobject(), tag);
    }
    return false;
}

} // namespace

DocumentKind document_kind(const QByteArray &head, bool whole, const IMetaobject &metaobject)
{
    // Qt's stream reader takes time that grows with the square of one tag's
    // attribute count: the whole reading's plain pass refuses such a tag.
    if (oversized_tag(head).line != 0)
        return DocumentKind::Unknown;
    QXmlStreamReader reader(head);
    set_up_xml_reader(&reader);
    StructureLimits limits(kMaxElementDepth, kMaxElements);
    const QString rootTag = to_dom(metaobject.tag_name());
    // The fields whose element among the root's children was met.
    std::vector<const IField *> met;
    // The field whose element is open with no element inside it yet.
    const IField *section = nullptr;
    int depth = 0; // the root is at 1
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (limits.enter(reader).line != 0)
                return DocumentKind::Unknown;
            const QString tag = reader.name().toString();
            ++depth;
            if (depth == 1 && tag == rootTag)
                return DocumentKind::Of;
            if (depth == 2) {
                const IField *field = metaobject.field(from_dom(tag));
                const bool first = field && std::find(met.begin(), met.end(), field) == met.end();
                if (first)
                    met.push_back(field);
                section = first && !as_atom(field->type()) ? field : nullptr;
            } else if (depth == 3 && section != nullptr) {
                if (own_content(section->type(), tag))
                    return DocumentKind::Of;
                section = nullptr;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            limits.leave();
            section = nullptr;
            if (--depth == 0)
                return DocumentKind::Other;
            break;
        default:
            break;
        }
    }
    // Cut off by the head's end, well-formed so far: what comes later is
    // not looked for.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !whole)
        return DocumentKind::Other;
    return DocumentKind::Unknown;
}

DocumentKind document_kind(QIODevice *device, const IMetaobject &metaobject)
{
    // One byte more tells a head that is the whole document from one cut.
    const QByteArray head = device->peek(kDocumentHeadBytes + 1);
    const bool whole = head.size() <= kDocumentHeadBytes;
    return document_kind(whole ? head : head.left(int(kDocumentHeadBytes)), whole, metaobject);
}

} // namespace qvo::io
