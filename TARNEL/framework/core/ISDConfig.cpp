/*
 * Stores the modified flag first, so directly connected slots read it up to date.
 */
#include "ISDConfig.h"

namespace zor::core {

void ISDConfigImpl::set_modified(bool m)
{
    modified = m;
    emit modified_changed(m);
    if (m)
        emit was_modified();
}

} // namespace zor::core
