/*
 * Sets up a device session on the simulated module, builds terminal configurations for it and
 * reads back what ended up in module memory. A test calls openSession first, then adds terminals
 * and responses and creates controls, and ends with closeSession. Results are read straight from
 * the simulated module, not through the driver, while exchange goes through the driver's session.
 * The configuration, the device session and the simulated world are shared by all these helpers.
 */
#include "rt_rig.h"

#include "devicesession.h"
#include "rt_role.h"

#include <QString>

namespace rt_test {

// Faults and world are reset before the open, so nothing left by an earlier test can make it fail.
bool openSession()
{
    zorsim::clearFaults();
    zorsim::resetWorld();
    currentConfig()->reset();
    installRtRole();
    return DeviceSession::instance().open(kResource) == VI_SUCCESS;
}

void closeSession()
{
    // The equipment is destroyed while the session is still open and before the reset of the
    // configuration that lists it.
    for (zor::device::RtConfig *rt : currentConfig()->rt)
        rt->equip()->destroy();
    DeviceSession::instance().close();
    zorsim::clearFaults();
    currentConfig()->reset();
}

std::shared_ptr<zorsim::Module> module()
{
    return zorsim::module(kResource);
}

zor::device::RtConfig *addTerminal(unsigned rt)
{
    auto *config = new zor::device::RtConfig;
    config->RT_Number = std::uint16_t(rt);
    currentConfig()->rt.push_back(config);
    return config;
}

RtControl *createControl(zor::device::RtConfig *rt)
{
    rt->equip()->create();
    // Gives null if the control is not an RtControl.
    return dynamic_cast<RtControl *>(rt->equip()->control());
}

zor::device::RtResponse *addResponse(zor::device::RtResponseTable &table, unsigned rt, bool tx, unsigned sa,
                                     unsigned code, std::uint16_t status, std::uint32_t des,
                                     const std::vector<std::uint16_t> &data)
{
    auto *r = new zor::device::RtResponse;
    // For terminal 3, transmit, subaddress 2 and code 1 this gives 0x1800 | 0x400 | 0x40 | 1 =
    // 0x1C41.
    r->entry_tag = std::uint16_t((rt << 11) | (tx ? 0x400 : 0) | (sa << 5) | code);
    r->statusword.wg_pw = kStatusWgPw;
    r->statusword.co_da = 0x10000u | status;
    r->rt_des = des;
    for (std::uint16_t value : data) {
        zor::device::wgword w;
        w.wg_pw = kDataWgPw;
        w.co_da = value;
        r->datawords.push_back(w);
    }
    table.data.push_back(r);
    return r;
}

Descriptor descriptorAt(std::uint32_t address)
{
    const auto m = module();
    return {m->readMemory(address), m->readMemory(address + 1), m->readMemory(address + 2), m->readMemory(address + 3)};
}

std::vector<std::uint32_t> wordsAt(std::uint32_t address, std::uint32_t n)
{
    const auto m = module();
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < n; ++i)
        words.push_back(m->readMemory(address + i));
    return words;
}

std::uint32_t descriptorAddress(std::uint32_t base, unsigned rt, unsigned n, bool tx)
{
    // Terminal 3, n = 2, transmit gives base + 0x300 + 0x10 + 4 = base + 0x314.
    return base + rt * 0x100 + n * 8 + (tx ? 4 : 0);
}

void mark(std::uint32_t first, std::uint32_t count, std::uint32_t marker)
{
    const auto m = module();
    for (std::uint32_t i = 0; i < count; ++i)
        m->writeMemory(first + i, marker);
}

std::string fixture(const char *name)
{
    return (qEnvironmentVariable("ZOR_TEST_SOURCE_DIR") + QStringLiteral("/tests/rt/fixtures/") + QLatin1String(name))
        .toStdString();
}

Answer exchange(unsigned rt, bool tx, unsigned sa, unsigned count, const std::vector<ViUInt16> &sent)
{
    Answer a;
    // The words in sent must fit into the data of Answer; count is passed on separately and is not
    // derived from them.
    for (size_t i = 0; i < sent.size(); ++i)
        a.data[i] = sent[i];
    a.result = karzor_exchange(currentDriverSession(), ViUInt16(rt), tx ? 1 : 0, ViUInt16(sa), count, a.data.data(), 0,
                               &a.status);
    return a;
}

} // namespace rt_test
