// Metaobjects of classes in a static library are built before main() by the
// file-scope registrars beside their accessors.
#include "testmodel.h"

#include <gtest/gtest.h>

TEST(IoRegistrar, EveryMetaobjectOfTheLinkedLibraryIsBuiltBeforeMain)
{
    // Nothing in this program asked for a metaobject yet.
    EXPECT_EQ(iotest::metaobjects_built, 8);
}

TEST(IoRegistrar, AccessorReturnsTheOneMetaobjectOfItsClass)
{
    iotest::T a, b;
    EXPECT_EQ(a.metaobject(), b.metaobject());
    EXPECT_EQ(a.metaobject(), get_metaobject(static_cast<iotest::T *>(nullptr)));
    EXPECT_EQ(iotest::metaobjects_built, 8);
}
