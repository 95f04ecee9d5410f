#include "fieldcontent.h"

#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "xmltext.h"

namespace qvo::io {

namespace {

// Whether an element so tagged is an object of the class: its own tag, or,
// for a class with replacements, one of theirs.
bool tagged_of(IMetaobject &metaobject, QStringView tag)
{
    // to_dom gives each byte the character of its code, as Latin-1 does:
    // compared without a string made for every element read.
    const std::string own = metaobject.tag_name();
    if (tag == QLatin1String(own.data(), int(own.size())))
        return true;
    return metaobject.has_replacements() && metaobject.resolve(from_dom(tag.toString()), false) != nullptr;
}

} // namespace

ContentPlace content_place(const IType *type)
{
    // By the kind the type tells, not by casts: asked for every object's
    // embedded objects, pointers and collections as they are read.
    switch (type->kind()) {
    case kind_class:
        return ContentPlace::OwnOrFirstElement;
    case kind_pointer:
        return ContentPlace::OwnOrFirstElementOrText;
    case kind_container:
    case kind_array: {
        const IContainerType *container = as_container(type);
        const IAtomType *atoms = container ? as_atom(container->element_type()) : nullptr;
        return atoms && atoms->kind() != kind_string ? ContentPlace::Sequence : ContentPlace::OwnOrFirstElement;
    }
    default:
        return ContentPlace::OwnText;
    }
}

ContentSearch::Step ContentSearch::element(QStringView tag)
{
    if (place_ == ContentPlace::OwnText)
        return Step::Next;
    if (own_content(type_, tag))
        return Step::Found;
    // Only where the reading took the first child element before, so that a
    // file of other names reads as it did; an element beats a text.
    if (place_ == ContentPlace::Sequence || candidate_element_)
        return Step::Next;
    candidate_element_ = true;
    return Step::Candidate;
}

ContentSearch::Step ContentSearch::text()
{
    if (place_ != ContentPlace::OwnOrFirstElementOrText || candidate_element_ || candidate_text_)
        return Step::Next;
    candidate_text_ = true;
    return Step::Candidate;
}

bool own_content(const IType *type, QStringView tag)
{
    if (const IClassType *cls = as_class(type)) {
        const std::string own = cls->metaobject()->tag_name();
        return tag == QLatin1String(own.data(), int(own.size()));
    }
    if (as_container(type))
        return tag == QLatin1String("sequence");
    if (const IPointerType *pointer = as_pointer(type)) {
        if (const IClassType *target = as_class(pointer->target_type()))
            return tagged_of(*target->metaobject(), tag);
    }
    return false;
}

bool null_pointer_text(const QString &text)
{
    return text.trimmed() == QLatin1String("NULL");
}

} // namespace qvo::io
