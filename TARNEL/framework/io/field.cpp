/*
 * Stops the program through qFatal, with abort ensuring wrong_class never returns.
 */
#include "field.h"

#include <QtGlobal>

#include <cstdlib>

namespace qvo::io {

void Field::wrong_class()
{
    qFatal("ASSERT: \"%s\" in file %s", "struc != NULL", "framework/io/metadata");
    std::abort();
}

} // namespace qvo::io
