/*
 * Implements the part of a metaobject that is the same for every described class: looking up
 * fields by name, clearing their skip marks, and choosing the metaobject for a tag.
 */
#include "metaobject.h"

#include "field.h"

namespace qvo::io {

IField *MetaobjectCore::field(const std::string &name) const
{
    for (IField *f : fields)
        if (f->name() == name)
            return f;
    return nullptr;
}

void MetaobjectCore::clear_skips()
{
    for (IField *f : fields)
        f->set_skipped(false);
}

void MetaobjectCore::add_replacement(IMetaobject *replacement)
{
    // The list is made on first use, so a null pointer means no replacements.
    if (!replacements)
        replacements = std::make_unique<std::vector<IMetaobject *>>();
    replacements->push_back(replacement);
}

IMetaobject *MetaobjectCore::resolve(const std::string &wanted, bool throw_if_missing)
{
    if (!replacements && !is_abstract() && !strict_tag())
        return this;
    if (wanted == tag && !is_abstract())
        return this;
    if (replacements) {
        for (IMetaobject *r : *replacements) {
            if (r->tag_name() == wanted)
                return r;
            // A class listed among its own replacements would otherwise recurse without end.
            if (r != this) {
                // Passing false lets a failed branch return null, so the next one is tried.
                if (IMetaobject *found = r->resolve(wanted, false))
                    return found;
            }
        }
    }
    if (throw_if_missing)
        throw class_replacement_resolution_failed(wanted);
    return nullptr;
}

} // namespace qvo::io
