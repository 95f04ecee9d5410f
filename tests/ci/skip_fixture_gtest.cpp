// A GoogleTest program for the test of the skipped cases' listing
// (test_skip_listing.sh), never run as a test itself: one case skips, one
// fails, one passes.
#include <gtest/gtest.h>

TEST(SkipFixture, Skips)
{
    GTEST_SKIP() << "the fixture's case that cannot run here";
}

TEST(SkipFixture, Fails)
{
    FAIL() << "the fixture's failing case";
}

TEST(SkipFixture, Passes)
{
    SUCCEED();
}
