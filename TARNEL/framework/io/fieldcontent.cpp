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
    if (tag == to_dom(metaobject.tag_name()))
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
        return ContentPlace::FirstElement;
    case kind_pointer:
        return ContentPlace::FirstChild;
    case kind_container:
    case kind_array: {
        const IContainerType *container = as_container(type);
        const IAtomType *atoms = container ? as_atom(container->element_type()) : nullptr;
        return atoms && atoms->kind() != kind_string ? ContentPlace::Sequence : ContentPlace::FirstChild;
    }
    default:
        return ContentPlace::OwnText;
    }
}

ContentSearch::Step ContentSearch::element(QStringView tag) const
{
    switch (place_) {
    case ContentPlace::FirstElement:
    case ContentPlace::FirstChild:
        return Step::Found;
    case ContentPlace::Sequence:
        return tag == QLatin1String("sequence") ? Step::Found : Step::Next;
    case ContentPlace::OwnText:
        break;
    }
    return Step::Next;
}

ContentSearch::Step ContentSearch::text() const
{
    return place_ == ContentPlace::FirstChild ? Step::Found : Step::Next;
}

bool own_content(const IType *type, QStringView tag)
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

} // namespace qvo::io
