/*
 * Drives a simulated module through the driver session and reads recordings back. Opening resets
 * the simulated world and fills the module and bus pointers; the memory writes need that module,
 * while register accesses go through the current driver session. The frame starters build on these
 * two: terminal answers and data go into memory first, then the frame image, and the start command
 * comes last. Reading a recording uses only the trace it is given.
 */
#include "mt_rig.h"

#include "devicesession.h"

#include <libzor/karzor.h>
#include <platform/bus/module_bus.h>

#include <QDir>

namespace mttest {

QString isolateTempFolder()
{
    const QString folder = QDir::home().filePath(QStringLiteral("tmp"));
    QDir().mkpath(folder);
    qputenv("TMPDIR", QFile::encodeName(folder));
    return folder;
}

bool ModuleRig::open(bool manualClock)
{
    // The session is a shared instance, so one left by an earlier test is closed before the faults
    // and the world are reset under it.
    DeviceSession::instance().close();
    zorsim::clearFaults();
    zorsim::resetWorld();
    if (DeviceSession::instance().open(kResource) != 0)
        return false;
    module = zorsim::module(kResource);
    if (!module)
        return false;
    module->setClockManual(manualClock);
    bus = zorsim::bus::busOf(*module);
    if (bus)
        bus->setLogEnabled(true);
    return bus != nullptr;
}

void ModuleRig::close()
{
    if (module)
        module->setClockUnsettled(false);
    zorsim::clearFaults();
    DeviceSession::instance().close();
    bus = nullptr;
    module.reset();
}

void ModuleRig::mem(std::uint32_t address, const std::vector<std::uint32_t> &words)
{
    // Addresses count 32-bit words, not bytes: word i goes to address + i.
    for (std::size_t i = 0; i < words.size(); ++i)
        module->writeMemory(address + std::uint32_t(i), words[i]);
}

void ModuleRig::reg(unsigned r, std::uint32_t value)
{
    karzor_reg_write(currentDriverSession(), ViUInt16(r), value);
}

std::uint32_t ModuleRig::reg(unsigned r)
{
    ViUInt32 value = 0;
    karzor_reg_read(currentDriverSession(), ViUInt16(r), &value);
    return value;
}

void ModuleRig::answer(unsigned rt, unsigned sa, bool tx, std::uint32_t block, std::uint32_t base)
{
    // Each entry is four words, receive then transmit, so a subaddress takes 8 and a terminal
    // 0x100. Terminal 6, subaddress 2, transmit with the default base lands at 0x480000 + 0x600 +
    // 0x10 + 4 = 0x480614. A subaddress above 31 would run into the next terminal's entries.
    mem(base + rt * 0x100 + sa * 8 + (tx ? 4 : 0), {1 | 8u << 16, 0x10000u | rt << 11, 63, block});
}

void ModuleRig::startFrame(const std::vector<std::vector<Item>> &blocks, std::uint32_t repeat)
{
    for (const auto &part : bustest::frameImage(blocks, {repeat}, 0x40))
        mem(part.first, part.second);
    reg(bustest::kBcPt, 0x40);
    // Read back first, so that the register's other bits keep their values.
    reg(bustest::kComCfg, reg(bustest::kComCfg) | 2);
    reg(bustest::kCreg, 0x100);
}

void ModuleRig::stopFrame()
{
    reg(bustest::kCreg, 0x20);
}

void ModuleRig::startTenFormats(std::uint32_t repeat)
{
    bustest::setUpTenFormatTerminals(
        [this](unsigned rt, unsigned sa, bool tx, std::uint32_t block, std::uint32_t base) {
            answer(rt, sa, tx, block, base);
        },
        [this](std::uint32_t address, const std::vector<std::uint32_t> &words) { mem(address, words); },
        [this](unsigned r, std::uint32_t value) { reg(r, value); });
    startFrame(bustest::tenFormatFrame(), repeat);
}

void ModuleRig::startFullLoad()
{
    using namespace bustest;
    answer(5, 1, false);
    answer(6, 2, true, kRtData);
    std::vector<uint32_t> blockWords;
    for (unsigned i = 0; i < 32; ++i) {
        // Two memory words per data word: i = 3 puts 0x21 and 0x6003 at kRtData + 6 and + 7.
        blockWords.push_back(0x21);
        blockWords.push_back(0x6000 + i);
    }
    mem(kRtData, blockWords);
    reg(kRtEna, 1u << 5 | 1u << 6);
    // A receive command on bus A and a transmit command on bus B at once,
    // each followed by 32 words.
    std::vector<Item> pair{cmd(0, commandWord(5, false, 1, 0)),
                           cmd(1, commandWord(6, true, 2, 0), kOtherBus | kFromStart | gapField(8))};
    // Only the bus A command needs words from the frame; terminal 6 sends its own from kRtData.
    for (unsigned i = 0; i < 32; ++i)
        pair.push_back(data(0, uint16_t(i)));
    startFrame({pair}, 0);
}

std::vector<RecordedMessage> readRecording(const TraceFile &trace)
{
    std::vector<RecordedMessage> out(trace.messageCount());
    for (quint64 i = 0; i < out.size(); ++i) {
        RecordedMessage &m = out[i];
        // One failed read discards the whole result, so callers never get a partial recording.
        if (!trace.readIndex(&m.index, 1, i))
            return {};
        m.words.resize(m.index.word_count);
        if (m.index.word_count > 0 && !trace.readWords(m.words.data(), m.index.word_count, m.index.offset))
            return {};
    }
    return out;
}

} // namespace mttest
