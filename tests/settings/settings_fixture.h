#pragma once

// What the settings windows' tests share: the device session opened on the
// simulated module through the real driver library, an offscreen MDI area
// for the windows to join, a configuration file of the test's own, and the
// module's 32-bit register accesses read back from the platform's journal.

#include "MdiChild.h"
#include "devicesession.h"

#include <libzor/karzor.h>
#include <platform/sim.h>

#include <QDir>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <memory>
#include <vector>

namespace settings_test {

constexpr char kResource[] = "VXI0::5::INSTR";

// One 32-bit register access as the module saw it: a read is noted at its
// low half (read first), a write at its low half (written last, after the
// high half).
struct RegAccess
{
    bool write = false;
    unsigned reg = 0;
    std::uint32_t value = 0;
    bool ok = true;
};

inline std::vector<RegAccess> registerAccesses()
{
    std::vector<RegAccess> out;
    std::uint16_t high[16] = {};
    for (const zorsim::JournalEntry &e : zorsim::journal()) {
        if (e.kind == zorsim::JournalEntry::Call)
            continue;
        const unsigned word = e.offset / 2;
        const bool write = e.kind == zorsim::JournalEntry::Write16;
        if (word >= 16) {
            if (write && e.status == 0)
                high[word - 16] = e.value;
            continue;
        }
        RegAccess a;
        a.write = write;
        a.reg = word;
        a.value = write ? (std::uint32_t(high[word]) << 16) | e.value : 0;
        a.ok = e.status == 0;
        out.push_back(a);
    }
    return out;
}

// The registers written successfully, in order, with their values.
inline std::vector<std::pair<unsigned, std::uint32_t>> registerWrites()
{
    std::vector<std::pair<unsigned, std::uint32_t>> out;
    for (const RegAccess &a : registerAccesses())
        if (a.write && a.ok)
            out.emplace_back(a.reg, a.value);
    return out;
}

// The last value written successfully into a register; -1 when none was.
inline qint64 lastWrite(unsigned reg)
{
    qint64 v = -1;
    for (const auto &w : registerWrites())
        if (w.first == reg)
            v = w.second;
    return v;
}

inline std::vector<unsigned> writtenRegisters()
{
    std::vector<unsigned> regs;
    for (const auto &w : registerWrites())
        regs.push_back(w.first);
    return regs;
}

// Accesses as a short text, e.g. "R0 R8 W0 W12 W15 W8", for order checks.
inline QString accessOrder()
{
    QStringList parts;
    for (const RegAccess &a : registerAccesses())
        parts << QStringLiteral("%1%2%3").arg(a.write ? 'W' : 'R').arg(a.reg).arg(a.ok ? "" : "!");
    return parts.join(QLatin1Char(' '));
}

inline void presetRegister(unsigned reg, std::uint32_t value)
{
    QCOMPARE(karzor_reg_write(currentDriverSession(), ViUInt16(reg), value), ViStatus(0));
}

// Opens the session once per test program and gives every test a default
// common configuration, a configuration file that can be written, an empty
// journal and no faults.
class SessionFixture
{
public:
    void open()
    {
        zorsim::resetWorld();
        QCOMPARE(DeviceSession::instance().open(kResource), 0);
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 900);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        zor::gui::sharedMdiArea = area.get();
    }
    void close()
    {
        zor::gui::sharedMdiArea = nullptr;
        area.reset();
        DeviceSession::instance().close();
    }
    // A fresh configuration file in a folder of its own.
    void start()
    {
        zorsim::clearFaults();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        DeviceSession &s = DeviceSession::instance();
        s.config()->common.reset();
        s.confFile()->save_as(filePath().toStdString());
        s.clearAllModified();
        // The module keeps its registers from test to test.
        for (ViUInt16 reg : {0, 6, 7, 8, 12, 15})
            QCOMPARE(karzor_reg_write(currentDriverSession(), reg, 0), ViStatus(0));
        zorsim::clearJournal();
    }
    void finish()
    {
        zorsim::clearFaults();
        folder.reset();
    }
    QString filePath() const { return folder->filePath(QStringLiteral("settings.zorcfg")); }
    // From now on every save fails: the file's folder is gone.
    void breakSaving() { QVERIFY(QDir(folder->path()).removeRecursively()); }
    void mendSaving() { QVERIFY(QDir().mkpath(folder->path())); }

    void clearModified() { DeviceSession::instance().clearAllModified(); }

    zor::device::CommonConfig &common() { return DeviceSession::instance().config()->common; }

    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<QTemporaryDir> folder;
};

} // namespace settings_test
