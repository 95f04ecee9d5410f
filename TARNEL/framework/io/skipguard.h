#pragma once

#include "field.h"

#include <vector>

namespace qvo::io {

// Marks fields to be left out of the file for the duration of one save and
// clears the marks however the save ends, also when it throws:
//
//   void wgword::save(qvo::io::IArchiveNode* node)
//   {
//       auto* mo = get_metaobject(this);
//       qvo::io::skip_guard skips;
//       skips.skip(mo->gap, gap == 0);
//       ISerializableImplBase::save(node);
//   }
class skip_guard
{
public:
    skip_guard() = default;
    skip_guard(const skip_guard &) = delete;
    skip_guard &operator=(const skip_guard &) = delete;
    ~skip_guard()
    {
        for (IField *f : fields_)
            f->set_skipped(false);
    }

    // Skips field when `when` holds.
    void skip(IField &field, bool when = true)
    {
        if (!when)
            return;
        fields_.push_back(&field);
        field.set_skipped(true);
    }

private:
    std::vector<IField *> fields_;
};

} // namespace qvo::io
