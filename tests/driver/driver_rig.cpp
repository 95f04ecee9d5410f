/*
 * Builds a simulated carrier with its module, opens it through the driver's own calls and turns
 * the simulator's journal into text that tests can compare. The Rig constructor loads the topology
 * and opens the carrier; init() then opens the driver session and attach() ties it to that
 * carrier, so the calls must come in this order. The thread counters read the process's own task
 * list, apart from any Rig.
 */
#include "driver_rig.h"

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>

namespace driver_test {

std::string topology(const std::string &mezzanines, unsigned revision)
{
    std::ostringstream out;
    out << "instrument " << kResource
        << " interface=0 crate=0 slot=5 la=5 manufacturer=0x0FF6 model=0x0177 mezzanines=" << mezzanines
        << " revision=" << revision << "\n";
    return out.str();
}

Rig::Rig(const std::string &mezzanines, unsigned revision)
{
    std::string error;
    if (!zorsim::loadTopology(topology(mezzanines, revision), &error))
        std::fprintf(stderr, "topology refused: %s\n", error.c_str());
    karbase_init(kResource, 1, 0, &carrier);
}

Rig::~Rig()
{
    // The session goes before the carrier it was attached to.
    if (session != VI_NULL)
        karzor_close(session);
    if (carrier != VI_NULL)
        karbase_close(carrier);
    // Faults are cleared last, so one still pending stays in force during the closes above but not
    // in the next test.
    zorsim::clearFaults();
}

ViStatus Rig::init()
{
    return karzor_init(kResource, 1, 1, &session);
}

ViStatus Rig::attach(ViUInt16 position, ViUInt16 id_query, ViUInt16 reset)
{
    return karzor_attach(session, carrier, position, id_query, reset);
}

ViStatus Rig::open(ViUInt16 position)
{
    ViStatus st = init();
    // Warnings are positive, so they do not stop here; attach's status then replaces them.
    if (st < VI_SUCCESS)
        return st;
    return attach(position);
}

ViStatus Rig::close()
{
    ViStatus st = karzor_close(session);
    // Forgotten even when the close fails, so the destructor does not close the handle twice.
    session = VI_NULL;
    return st;
}

std::shared_ptr<zorsim::Module> Rig::module(unsigned position) const
{
    return zorsim::module(kResource, position);
}

bool Rig::drain(std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        ViUInt16 state = 1;
        // A warning ends the wait as false too.
        if (karzor_fifo_state(session, 1, &state) != VI_SUCCESS)
            return false;
        if (state == 0)
            return true;
        // Checked after the state, so even a zero limit gets one query.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

size_t pollThreads()
{
    size_t count = 0;
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (const dirent *task = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        // A thread that ended since readdir has no readable name and is not counted.
        if (std::getline(comm, name) && name == "karzor-poll")
            ++count;
    }
    closedir(tasks);
    return count;
}

size_t pollThreadsAfterJoins()
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    size_t count = pollThreads();
    while (count != 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = pollThreads();
    }
    // Nonzero means the minute ran out.
    return count;
}

std::vector<std::string> carrierTrace()
{
    std::vector<std::string> out;
    for (const auto &e : zorsim::journal()) {
        char text[64];
        if (e.kind == zorsim::JournalEntry::Call) {
            // The 16-bit calls are left out because their accesses appear as R and W lines below.
            if (e.function.rfind("karbase_", 0) != 0 || e.function == "karbase_m_in16"
                || e.function == "karbase_m_out16" || e.function == "karbase_m_get_attribute")
                continue;
            std::string s = e.function + "(";
            for (size_t i = 0; i < e.arguments.size(); ++i) {
                // Arguments 1 and 0x20 give "(0x1,0x20)".
                std::snprintf(text, sizeof text, "%s0x%llX", i ? "," : "",
                              static_cast<unsigned long long>(e.arguments[i]));
                s += text;
            }
            out.push_back(s + ")");
        } else {
            std::snprintf(text, sizeof text, "%c %u=0x%04X", e.kind == zorsim::JournalEntry::Read16 ? 'R' : 'W',
                          e.offset, e.value);
            out.push_back(text);
        }
    }
    return out;
}

std::string describe(const std::vector<std::string> &trace)
{
    std::string s;
    for (const auto &t : trace)
        s += "  " + t + "\n";
    return s;
}

} // namespace driver_test
