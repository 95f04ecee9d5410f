#pragma once

// A walk over the type objects an object reaches: its fields' types, and
// through its embedded objects, pointees and collections' elements theirs,
// checking each against the one thing the archive relies on when it casts:
// a type object is the one interface its kind names (types.h).  Through the
// objects themselves, so that the pointees' replacement classes are met too.
// Header only; the tests take it through zor_test_headers.

#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "serializable.h"
#include "types.h"

#include <set>
#include <string>

namespace zor::test {

class TypeWalk
{
public:
    // The kinds met, and the types whose kind and interface disagree.
    std::set<int> kinds;
    std::set<std::string> wrong;

    void object(qvo::io::ISerializable *object)
    {
        if (object == nullptr)
            return;
        qvo::io::IMetaobject *metaobject = object->metaobject();
        for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
            value((*it)->type(), (*it)->address(object), metaobject->tag_name() + "." + (*it)->name());
    }

private:
    std::set<const qvo::io::IType *> checked_;

    void check(const qvo::io::IType *type, const std::string &where)
    {
        if (!checked_.insert(type).second)
            return;
        kinds.insert(type->kind());
        const bool agree = qvo::io::as_atom(type) == dynamic_cast<const qvo::io::IAtomType *>(type)
                           && qvo::io::as_class(type) == dynamic_cast<const qvo::io::IClassType *>(type)
                           && qvo::io::as_pointer(type) == dynamic_cast<const qvo::io::IPointerType *>(type)
                           && qvo::io::as_container(type) == dynamic_cast<const qvo::io::IContainerType *>(type);
        const int interfaces = (qvo::io::as_atom(type) != nullptr) + (qvo::io::as_class(type) != nullptr)
                               + (qvo::io::as_pointer(type) != nullptr) + (qvo::io::as_container(type) != nullptr);
        if (!agree || interfaces != 1)
            wrong.insert(where + " (kind " + std::to_string(type->kind()) + ")");
    }

    void value(const qvo::io::IType *type, void *address, const std::string &where)
    {
        check(type, where);
        if (const qvo::io::IClassType *cls = qvo::io::as_class(type)) {
            object(cls->object(address));
        } else if (const qvo::io::IPointerType *pointer = qvo::io::as_pointer(type)) {
            check(pointer->target_type(), where + "->");
            if (!pointer->is_null(address))
                object(pointer->pointee(address));
        } else if (const qvo::io::IContainerType *container = qvo::io::as_container(type)) {
            check(container->element_type(), where + "[]");
            for (void *element : container->elements(address))
                value(container->element_type(), element, where + "[]");
        }
    }
};

} // namespace zor::test
