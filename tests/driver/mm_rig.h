// A memory-manager session over the simulated module, opened through the
// real driver library, and a look at a pool's list for the pool tests.
#pragma once

#include "driver_rig.h"

#include <libzor/zor.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace mm_test {

// One element of a pool's list.
struct Element
{
    bool used;
    ViUInt32 address;
    ViUInt32 size;
    bool operator==(const Element &o) const { return used == o.used && address == o.address && size == o.size; }
};
std::ostream &operator<<(std::ostream &out, const Element &e);

// Elements of pool mmid from the first to the last.
std::vector<Element> poolList(zor_session *session, ViUInt32 mmid);

class MemoryManager : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    driver_test::Rig rig;
    std::shared_ptr<zorsim::Module> module;
    zor_session *mm = nullptr;
};

} // namespace mm_test
