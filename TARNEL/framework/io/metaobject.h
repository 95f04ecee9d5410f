#pragma once

#include "exceptions.h"
#include "serializable.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace qvo::io {

class IField;

// Run-time description of a serialisable class: its tag (the element name
// of its objects) and its fields in the order they are written.
class IMetaobject
{
public:
    using field_iterator = std::vector<IField *>::const_iterator;

    virtual ~IMetaobject() = default;
    virtual field_iterator fields_begin() const = 0;
    virtual field_iterator fields_end() const = 0;
    // The first field named exactly name, or null.
    virtual IField *field(const std::string &name) const = 0;
    virtual void reset(ISerializable *object) const = 0;
    // A new default object of the class; not_sup when it cannot make one.
    virtual ISerializable *create() const = 0;
    virtual std::string tag_name() const = 0;
    virtual void clear_skips() = 0;
    virtual void add_replacement(IMetaobject *replacement) = 0;
    // The metaobject whose class is made for an element with this tag.
    virtual IMetaobject *resolve(const std::string &tag, bool throw_if_missing) = 0;
    virtual bool has_replacements() const = 0;
    virtual bool is_abstract() const = 0;
    virtual bool strict_tag() const = 0;
};

// Everything of a metaobject that does not depend on the described class.
class MetaobjectCore : public IMetaobject
{
public:
    MetaobjectCore(const MetaobjectCore &) = delete;
    MetaobjectCore &operator=(const MetaobjectCore &) = delete;

    field_iterator fields_begin() const override { return fields.begin(); }
    field_iterator fields_end() const override { return fields.end(); }
    IField *field(const std::string &name) const override;
    void reset(ISerializable *object) const override { object->reset(); }
    std::string tag_name() const override { return tag; }
    void clear_skips() override;
    void add_replacement(IMetaobject *replacement) override;
    IMetaobject *resolve(const std::string &tag, bool throw_if_missing) override;
    bool has_replacements() const override { return replacements != nullptr; }
    bool is_abstract() const override { return false; }
    bool strict_tag() const override { return false; }

protected:
    explicit MetaobjectCore(std::string tag_name) : tag(std::move(tag_name)) {}
    // Appends fields in the order they are to appear in the file.
    void add_fields(std::initializer_list<IField *> list) { fields.insert(fields.end(), list); }

    std::unique_ptr<std::vector<IMetaobject *>> replacements;
    std::vector<IField *> fields;
    std::string tag;
};

// Base of the metaobject class of T.  The derived class holds one Metafield
// member per described member and appends them with add_fields in its
// constructor.
template<class T>
class IMetaobjectImpl : public MetaobjectCore
{
public:
    ISerializable *create() const override
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return new T();
        else
            throw not_sup();
    }

protected:
    explicit IMetaobjectImpl(std::string tag_name) : MetaobjectCore(std::move(tag_name)) {}
};

// A file-scope object of this type in T's source file builds T's metaobject
// during static initialisation, before main() runs.
template<class T>
struct metaobject_registrar
{
    metaobject_registrar() { (void)get_metaobject(static_cast<T *>(nullptr)); }
};

} // namespace qvo::io

// Defines the accessor of T's metaobject (class T##_metaobject, declared
// beside T together with `T##_metaobject* get_metaobject(T*);`) and its
// registrar.  Use once, in T's source file, in T's namespace.
#define QVO_IO_DEFINE_METAOBJECT(T) \
    T##_metaobject *get_metaobject(T *) \
    { \
        static T##_metaobject instance; \
        return &instance; \
    } \
    namespace { \
    const ::qvo::io::metaobject_registrar<T> T##_metaobject_registrar; \
    }
