// The archive tells what a type object is by the kind it gives, and casts
// on that alone: a type that gave another kind than its interface's would
// have its fields read and written through the wrong interface, silently.
// Checked over every type object the fullest configuration reaches; a
// wrong one fails by its class's name (type_walk.h).

#include "config.h"
#include "config_builders.h"
#include "type_walk.h"
#include "types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qvo::io;

TEST(TypeKinds, EveryTypeOfTheConfigurationIsTheInterfaceItsKindNames)
{
    zor::device::Config config;
    modeltest::fill_maximal(config);
    zor::test::TypeWalk walk;
    walk.object(&config);
    EXPECT_EQ(walk.wrong, std::set<std::string>{});
    // Every kind the configuration holds (it has no fixed arrays): the
    // agreement is no agreement over a few.
    const std::set<int> held = {kind_int, kind_string, kind_bool, kind_enum, kind_pointer, kind_class, kind_container};
    EXPECT_EQ(walk.kinds, held);
}
