// How long loading one fully configured remote terminal takes on the
// simulated module, from the call to the end of the ring wait: every
// subaddress in both directions with 32 data words and a word-count mask,
// every mode code of both sets with one data word.  The first load makes the
// scratch block; every later one also zeroes and frees the blocks of the one
// before.  Prints the shortest, median and longest of the runs; the load's
// ring-wait limit is chosen well above the longest.
#include "devicesession.h"
#include "ringdelivery.h"
#include "rt_role.h"
#include "rtcontrol.h"

#include <platform/sim.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void addResponse(zor::device::RtResponseTable &table, unsigned rt, bool tx, unsigned sa, unsigned code, unsigned words,
                 bool mask)
{
    auto *r = new zor::device::RtResponse;
    r->entry_tag = std::uint16_t((rt << 11) | (tx ? 0x400 : 0) | (sa << 5) | code);
    r->statusword.wg_pw = 0x00080001;
    r->statusword.co_da = 0x10000u | (rt << 11);
    r->rt_des = 0x3F | (mask ? 0x10000u : 0u);
    if (mask)
        r->legal_table.set_value(4, (1u << 16) | 31u);
    for (unsigned i = 0; i < words; ++i) {
        zor::device::wgword w;
        w.wg_pw = 0x21;
        w.co_da = 0x1000 + i;
        r->datawords.push_back(w);
    }
    table.data.push_back(r);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    zorsim::setJournalEnabled(false);
    installRtRole();
    if (DeviceSession::instance().open("VXI0::5::INSTR") != VI_SUCCESS) {
        std::fprintf(stderr, "module did not open\n");
        return 1;
    }

    auto *rt = new zor::device::RtConfig;
    rt->RT_Number = 5;
    rt->differ00and31mc = true;
    rt->mc31responsies = new zor::device::RtResponseTable;
    for (unsigned sa = 1; sa <= 30; ++sa)
        for (bool tx : {false, true})
            addResponse(rt->responsies, 5, tx, sa, 0, 32, true);
    for (unsigned code = 0; code < 32; ++code) {
        for (bool tx : {false, true}) {
            addResponse(rt->mc00responsies, 5, tx, 0, code, 1, false);
            addResponse(*rt->mc31responsies, 5, tx, 31, code, 1, false);
        }
    }
    currentConfig()->rt.push_back(rt);

    std::vector<double> ms;
    {
        RtControl control(rt->equip());
        for (int i = 0; i < runs; ++i) {
            const auto begun = std::chrono::steady_clock::now();
            control.load();
            const auto took = std::chrono::steady_clock::now() - begun;
            if (!control.is_loaded()) {
                std::fprintf(stderr, "load %d failed\n", i);
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(took).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    std::fprintf(stderr, "\nfull-terminal load, %d runs: shortest %.2f ms, median %.2f ms, longest %.2f ms\n", runs,
                 ms.front(), ms[ms.size() / 2], ms.back());
    std::fprintf(stderr, "ring-wait limit %lld ms = %.0f x the longest\n",
                 static_cast<long long>(kRingDeliveryTimeout.count()),
                 double(kRingDeliveryTimeout.count()) / ms.back());
    DeviceSession::instance().close();
    return 0;
}
