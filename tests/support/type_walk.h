#pragma once

// A walk over the type objects a root reaches: its fields' types, and
// through its embedded objects, pointees and collections' elements theirs,
// checking each against the one thing the archive relies on when it casts:
// a type object is the one interface its kind names (types.h).  Through the
// objects themselves, so that the pointees' replacement classes are met too,
// and through each class's metaobject, so that a class reached by a null
// pointer or an empty collection is met all the same.
//
// Each type object is checked before the walk goes through it, by
// dynamic_cast alone: one that fails is named in `wrong` and not followed,
// since following it would take the very cast just found wrong.
// Header only; the tests take it through zor_test_headers.

#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "serializable.h"
#include "types.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

namespace zor::test {

// The class of a type object as the source spells it.
inline std::string typeName(const qvo::io::IType &type)
{
    const char *mangled = typeid(type).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// The one failure of a type object, or empty when it is what its kind says:
// exactly one of the four interfaces, and the one the archive's cast on its
// kind gives.  Asks the type for nothing but its kind and its class.
inline std::string kindFault(const qvo::io::IType *type)
{
    using namespace qvo::io;
    const auto *atom = dynamic_cast<const IAtomType *>(type);
    const auto *cls = dynamic_cast<const IClassType *>(type);
    const auto *pointer = dynamic_cast<const IPointerType *>(type);
    const auto *container = dynamic_cast<const IContainerType *>(type);
    const int interfaces = (atom != nullptr) + (cls != nullptr) + (pointer != nullptr) + (container != nullptr);
    if (interfaces != 1)
        return std::to_string(interfaces) + " interfaces";
    if (as_atom(type) != atom || as_class(type) != cls || as_pointer(type) != pointer
        || as_container(type) != container)
        return "another interface than its kind names";
    return {};
}

class TypeWalk
{
public:
    // The kinds met, and the types whose kind and interface disagree, each
    // as where it was met, its class and its kind.
    std::set<int> kinds;
    std::set<std::string> wrong;

    // Every type object of the object's fields and what their values reach.
    void object(qvo::io::ISerializable *object)
    {
        if (object == nullptr)
            return;
        qvo::io::IMetaobject *metaobject = object->metaobject();
        classTypes(metaobject);
        for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
            value((*it)->type(), (*it)->address(object), metaobject->tag_name() + "." + (*it)->name());
    }

    // Every type object of the class's fields and the classes they name,
    // without an object.
    void classTypes(qvo::io::IMetaobject *metaobject)
    {
        if (metaobject == nullptr || !classesWalked_.insert(metaobject).second)
            return;
        for (auto it = metaobject->fields_begin(); it != metaobject->fields_end(); ++it)
            type((*it)->type(), metaobject->tag_name() + "." + (*it)->name());
    }

private:
    // Whether each type object met is sound, so that it is checked once.
    std::map<const qvo::io::IType *, bool> sound_;
    std::set<qvo::io::IMetaobject *> classesWalked_;

    // Checks the type object and, when sound, those it names; false when it
    // is not, and then nothing of it is to be followed.
    bool type(const qvo::io::IType *type, const std::string &where)
    {
        const auto known = sound_.find(type);
        if (known != sound_.end())
            return known->second;
        kinds.insert(type->kind());
        const std::string fault = kindFault(type);
        sound_[type] = fault.empty();
        if (!fault.empty()) {
            wrong.insert(where + ": " + typeName(*type) + " (kind " + std::to_string(type->kind()) + ", " + fault
                         + ")");
            return false;
        }
        if (const auto *cls = dynamic_cast<const qvo::io::IClassType *>(type))
            classTypes(cls->metaobject());
        else if (const auto *pointer = dynamic_cast<const qvo::io::IPointerType *>(type))
            this->type(pointer->target_type(), where + "->");
        else if (const auto *container = dynamic_cast<const qvo::io::IContainerType *>(type))
            this->type(container->element_type(), where + "[]");
        return true;
    }

    void value(const qvo::io::IType *type, void *address, const std::string &where)
    {
        if (!this->type(type, where))
            return;
        if (const auto *cls = dynamic_cast<const qvo::io::IClassType *>(type)) {
            object(cls->object(address));
        } else if (const auto *pointer = dynamic_cast<const qvo::io::IPointerType *>(type)) {
            if (!pointer->is_null(address))
                object(pointer->pointee(address));
        } else if (const auto *container = dynamic_cast<const qvo::io::IContainerType *>(type)) {
            for (void *element : container->elements(address))
                value(container->element_type(), element, where + "[]");
        }
    }
};

} // namespace zor::test
