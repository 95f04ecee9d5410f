// The module's self test: its bus controller runs a fixed program against
// two simulated terminals of its own while its monitor records; the host
// compares the records with the messages the program calls for.
#include "bus_records.h"
#include "karzor_internal.h"
#include "self_test_check.h"
#include "self_test_vectors.h"

#include <libzor/karzor_selftest.h>

#include <cstring>

using namespace karzor::bus;

namespace {

// Two data entries make one record, so this is room for 890 records, fewer when the FIFO returns
// entries without data.
constexpr ViUInt32 kSelfTestMaxEntries = 1780;
constexpr ViUInt32 kTerminals01 = 3; // rtena: terminals 0 and 1

const char kTextFailure[] = "\xCE\xF2\xEA\xE0\xE7 \xEF\xF0\xE8 \xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xE8\xE8 "
                            "\xF2\xE5\xF1\xF2\xE0 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF";
const char kTextPassed[] = "\xD2\xE5\xF1\xF2 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF "
                           "\xF3\xF1\xEF\xE5\xF8\xED\xEE \xE2\xFB\xEF\xEE\xEB\xED\xE5\xED";
const char kTextErrors[] = "\xD2\xE5\xF1\xF2 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF "
                           "\xE2\xFB\xFF\xE2\xE8\xEB \xEE\xF8\xE8\xE1\xEA\xE8";

void report(ViInt16 *result, char *text, ViInt16 value, const char *message)
{
    *result = value;
    std::strcpy(text, message);
}

ViStatus loadVectors(ViSession session)
{
    const karzor::selftest::Vectors &v = karzor::selftest::vectors();
    ViStatus st = writeWords(session, KARZOR_BC_DATA_START, v.program.data(), ViUInt32(v.program.size()));
    if (st >= VI_SUCCESS)
        st = writeWords(session, KARZOR_RT_SW_START, v.descriptors.data(), ViUInt32(v.descriptors.size()));
    if (st >= VI_SUCCESS)
        st = writeWords(session, KARZOR_RT_SW_MC_START, v.modeDescriptors.data(), ViUInt32(v.modeDescriptors.size()));
    if (st >= VI_SUCCESS)
        st = writeWords(session, KARZOR_RT_DATA_START, v.data.data(), ViUInt32(v.data.size()));
    if (st >= VI_SUCCESS)
        st = karzor_fifo_push(session);
    // The push only sends the tables off; the program may not start until they have arrived. The
    // wait gives up with KARZOR_ERROR_WRITE after 20 rounds of 10 ms, about 200 ms.
    if (st >= VI_SUCCESS)
        st = waitRingDrained(session, 20, 10);
    return st;
}

// Switches the controller, the monitor and the terminals off and stops the module.
ViStatus switchOff(ViSession session)
{
    ViStatus st = karzor_reg_write(session, KARZOR_REG_COM_CFG, 0);
    if (st < VI_SUCCESS)
        return st;
    st = karzor_reg_write(session, KARZOR_REG_RTENA, 0);
    if (st < VI_SUCCESS)
        return st;
    return karzor_stop(session);
}

ViStatus run(ViSession session, bool &passed)
{
    ViStatus st = karzor_stop(session);
    if (st < VI_SUCCESS)
        return st;
    ReadBuffers buffers;
    // Taken before the tables go out and the frame starts, so running out of memory is found while
    // the module is still stopped.
    if (!buffers.allocate(kSelfTestMaxEntries))
        return KARZOR_ERROR_NO_MEMORY;
    st = loadVectors(session);
    if (st < VI_SUCCESS)
        return st;
    st = start_program(session, &kTerminals01);
    if (st < VI_SUCCESS)
        return st;
    // collectRecords flushes and reads once, so the frame has to be over by then: words monitored
    // later would be missing and recordsMatch would fail.
    sleepMs(40);
    std::size_t records = 0;
    st = collectRecords(session, buffers, kSelfTestMaxEntries, 20, records);
    if (st < VI_SUCCESS)
        return st;
    const auto expected = karzor::selftest::expectedMessages(karzor::selftest::vectors());
    passed = karzor::selftest::recordsMatch(expected, buffers.records.get(), records);
    // The verdict is already in passed, but an error from switching off outranks it:
    // karzor_self_test then returns that error and leaves result at -1.
    return switchOff(session);
}

} // namespace

extern "C" ViStatus karzor_self_test(ViSession session, ViInt16 *result, char *text)
{
    if (result == nullptr || text == nullptr)
        return VI_ERROR_INV_PARAMETER;
    // Set before anything else can fail, so a later error return leaves -1 with the failure text;
    // only a finished run replaces it, with -2 or 0.
    report(result, text, -1, kTextFailure);
    if (!karzor::is_attached(session))
        return VI_ERROR_INV_OBJECT;

    bool passed = false;
    const ViStatus st = run(session, passed);
    if (st < VI_SUCCESS) {
        // run may have ended at an early or a late step, so everything is switched off here.
        // Unlike in switchOff, a failing call does not skip the next ones, and their statuses are
        // dropped so that the caller gets the first error.
        karzor_reg_write(session, KARZOR_REG_COM_CFG, 0);
        karzor_reg_write(session, KARZOR_REG_RTENA, 0);
        karzor_stop(session);
        return st;
    }
    if (!passed) {
        report(result, text, -2, kTextErrors);
        return KARZOR_WARN_SELF_TEST;
    }
    report(result, text, 0, kTextPassed);
    return VI_SUCCESS;
}
