/*
 * Loads the bus controller's frame into module memory, runs it and stops it. A load frees the
 * pool, builds the plan in host memory, writes the message blocks and then the table whose entries
 * point at them, and gives the table's address to the module once the ring has delivered the data.
 * Starting needs a loaded control; from then on a timer polls the module and stops the control
 * when the frame has run out. A stop at the end of the pass overwrites the chunk headers in module
 * memory, so the headers saved by the load are written back during the stop that follows.
 */
#include "bccontrol.h"

#include "ISDEquip.h"
#include "SDWindow.h"
#include "bctexts.h"
#include "bcframetable.h"
#include "devicesession.h"
#include "ringdelivery.h"
#include "rolefactories.h"
#include "syshelpers.h"

#include <libzor/zor.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <new>

namespace {

constexpr std::uint32_t kBcEnable = 0x2;    // com_cfg bit 1
constexpr std::uint32_t kCregStart = 0x100; // begin the frame at bc_pt now
constexpr std::uint32_t kCregStop = 0x20;   // stop the bus controller
// Either bit alone counts as busy; poll tests both with one mask.
constexpr std::uint32_t kCregBusy = 1u << 21 | 1u << 25;
constexpr int kPollMs = 100;

// The wait cursor while load or stop blocks the user interface on the ring.
class WaitCursor
{
public:
    // The cast gives null without an application object or with a plain QCoreApplication, where
    // there is no cursor to override. The result is kept so that the destructor undoes only what
    // was done here.
    WaitCursor() : on_(qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (on_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (on_)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time for a single override.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool on_;
};

zor::device::BcConfig *bcConfigOf(zor::core::ISDEquip *equip)
{
    // A null equipment, or one whose configuration is of another type, falls back to the bus
    // controller part of the current configuration, so the result does not depend on the argument
    // being usable.
    auto *config = equip ? dynamic_cast<zor::device::BcConfig *>(equip->config()) : nullptr;
    // The equipment of the bus controller is the one embedded in BcConfig.
    return config ? config : &currentConfig()->bc;
}

} // namespace

BcControl::BcControl(zor::core::ISDEquip *equip)
    : HControl(equip), common(&currentConfig()->common), config(bcConfigOf(equip)), timer(new QTimer(this)),
      ringTimeout(kRingDeliveryTimeout)
{
    timer->setInterval(kPollMs);
    connect(timer, &QTimer::timeout, this, &BcControl::poll);
}

BcControl::~BcControl() = default;

QWidget *BcControl::boxParent() const
{
    zor::core::ISDEquip *equip = config->equip();
    // Asked anew for each box, since the window may come or go during the control's life.
    return equip ? equip->window() : nullptr;
}

void BcControl::showError(const char *text)
{
    showError(fromCp1251(text));
}

void BcControl::showError(const QString &text)
{
    QMessageBox::critical(boxParent(), fromCp1251(bctext::kFailureTitle), text, QMessageBox::Ok);
}

void BcControl::showStatus(std::int32_t status)
{
    // The text passes through the char overload and so is converted from Windows-1251; the
    // temporary it points into lives until the call returns.
    showError(currentSession()->errorText(status).c_str());
}

void BcControl::load()
{
    WaitCursor cursor;
    zor_session *memory = currentMemorySession();
    if (memory == nullptr || zor_block_free_all(memory, KARZOR_MMID_BC_DATA) != 0) {
        showError(bctext::kLibzorError);
        return;
    }
    if (!buildAndWrite()) {
        // Nothing half-built stays in the pool, nor headers of a freed table.
        zor_block_free_all(memory, KARZOR_MMID_BC_DATA);
        savedHeaders.clear();
        return;
    }
    // Reached only after the module has accepted the table address; start relies on the loaded
    // state.
    HControl::load();
}

bool BcControl::buildAndWrite()
{
    zor_session *memory = currentMemorySession();
    const ViSession driver = currentDriverSession();
    // The old headers describe a table whose blocks load has just freed, so there is nothing left
    // to restore.
    savedHeaders.clear();
    headersRewritten = false;

    bcframe::Plan plan;
    try {
        plan = bcframe::buildPlan(*this, config->messages, config->repeat);
    } catch (const std::bad_alloc &) {
        showStatus(KARZOR_ERROR_NO_MEMORY);
        return false;
    }
    switch (plan.failure) {
    case bcframe::Plan::BLOCK_TOO_LONG:
        // A negative failedMerged means that the block holds one message only, so the text names
        // no second one.
        if (plan.failedMerged < 0)
            showError(fromCp1251(bctext::kBlockTooLong)
                          .arg(plan.failedMessage)
                          .arg(plan.failedWords)
                          .arg(bcframe::MAX_BLOCK_WORDS));
        else
            showError(fromCp1251(bctext::kMergedBlockTooLong)
                          .arg(plan.failedMessage)
                          .arg(plan.failedMerged)
                          .arg(plan.failedWords)
                          .arg(bcframe::MAX_BLOCK_WORDS));
        return false;
    case bcframe::Plan::IDLE_TOO_LONG:
        // Times are counted in quarter microseconds, hence the division: 10 ticks are shown as
        // 2.50.
        showError(fromCp1251(bctext::kIdleTooLong)
                      .arg(config->full_period())
                      .arg(QString::number(double(plan.frameTime) / 4, 'f', 2))
                      .arg(QString::number(double(bcframe::kMaxIdleTicks) / 4, 'f', 2)));
        return false;
    case bcframe::Plan::NONE:
        break;
    }

    // The size is checked in 64 bits before it goes to the allocator: a
    // repeat count that needs more chunks than the pool holds must not wrap
    // into a small table.
    const std::uint64_t tableWords = plan.tableWords();
    zor_chunk *table = nullptr;
    if (tableWords > ZOR_POOL_BC_SIZE
        || zor_block_alloc(memory, KARZOR_MMID_BC_DATA, std::uint32_t(tableWords), &table) != 0) {
        showError(bctext::kNoModuleMemory);
        return false;
    }

    // Puts one item list into a block of its own and sets the table entry only when the write
    // succeeded. Six items at offset 0x100 give 6 << 19 | 0x100 = 0x300100. Failures are shown
    // here, so callers just return false.
    const auto writeBlock = [this, memory](const std::vector<std::uint32_t> &items, std::uint32_t &entry) {
        zor_chunk *block = nullptr;
        if (zor_block_alloc(memory, KARZOR_MMID_BC_DATA, std::uint32_t(items.size()), &block) != 0) {
            showError(bctext::kNoModuleMemory);
            return false;
        }
        const ViStatus status = zor_block_write(block, items.data(), 0, std::uint32_t(items.size()));
        if (status == -1) {
            showError(bctext::kDataWriteError);
            return false;
        }
        if (status != VI_SUCCESS) {
            showStatus(status);
            return false;
        }
        entry = (zor_block_addr(block) & bcframe::OFFSET_MASK)
                | std::uint32_t(items.size()) << bcframe::ENTRY_LENGTH_SHIFT;
        return true;
    };

    // One buffer serves all chunks: the entries are the same in each, and only the header in slot
    // 0 changes.
    std::vector<std::uint32_t> chunk;
    try {
        chunk.assign(std::size_t(plan.entries) + 1, 0);
    } catch (const std::bad_alloc &) {
        showStatus(KARZOR_ERROR_NO_MEMORY);
        return false;
    }
    // Slot 0 is the chunk header; message entries from slot 1, the zero
    // slots of messages without words after them, the idle entry last.
    std::size_t slot = 1;
    for (const bcframe::Block &block : plan.blocks)
        if (!writeBlock(block.items, chunk[slot++]))
            return false;
    // Tested before the idle block, so a frame of idle time alone is refused too.
    if (plan.blocks.empty()) {
        showError(bctext::kEmptyFrame);
        return false;
    }
    // plan.entries counts the idle entry, which makes it the index of the last slot.
    if (!plan.idleItems.empty() && !writeBlock(plan.idleItems, chunk[plan.entries]))
        return false;

    const std::uint32_t tableStart = zor_block_addr(table);
    // A repeat of 0 gives one chunk with count 0, which runs without end.
    std::uint64_t remaining = config->repeat;
    for (std::uint64_t k = 0; k < plan.chunks; ++k) {
        // With 4 entries and a repeat of 2500 there are 3 chunks at offsets 0, 5 and 10, with
        // counts 1023, 1023 and 454; the end word follows at offset 15.
        const std::uint32_t offset = std::uint32_t(k * (std::uint64_t(plan.entries) + 1));
        const std::uint32_t address = tableStart + offset;
        const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(remaining, bcframe::MAX_REPEAT_PER_CHUNK));
        chunk[0] = bcframe::chunkHeader(address, plan.entries, count);
        if (zor_block_write(table, chunk.data(), offset, std::uint32_t(chunk.size())) != VI_SUCCESS) {
            showError(bctext::kDataWriteError);
            return false;
        }
        // The address stays unmasked, as karzor_mem_write takes it later; the header masks its own
        // offset.
        savedHeaders.append({address, chunk[0]});
        remaining -= count;
    }
    const std::uint32_t endWord = bcframe::END_WORD;
    if (zor_block_write(table, &endWord, std::uint32_t(tableWords - 1), 1) != VI_SUCCESS) {
        showError(bctext::kDataWriteError);
        return false;
    }

    // The module must hold the whole table before BC_PT points at it.
    const ViStatus delivered = waitForRingDelivery(driver, ringTimeout);
    if (delivered < VI_SUCCESS) {
        showStatus(delivered);
        return false;
    }
    tableAddress = tableStart & bcframe::OFFSET_MASK;
    const ViStatus status = karzor_reg_write(driver, KARZOR_REG_BC_PT, tableAddress);
    if (status < VI_SUCCESS) {
        showStatus(status);
        return false;
    }
    return true;
}

void BcControl::start()
{
    if (!is_loaded())
        return;
    const ViSession driver = currentDriverSession();
    // Set again for each start, so that the frame begins at its first chunk whatever the register
    // holds by now.
    ViStatus status = karzor_reg_write(driver, KARZOR_REG_BC_PT, tableAddress);
    ViUInt32 comCfg = 0;
    if (status >= VI_SUCCESS)
        status = karzor_reg_read(driver, KARZOR_REG_COM_CFG, &comCfg);
    // The other bits of com_cfg are kept: 0x9 becomes 0xB.
    if (status >= VI_SUCCESS)
        status = karzor_reg_write(driver, KARZOR_REG_COM_CFG, comCfg | kBcEnable);
    if (status >= VI_SUCCESS) {
        // With a deferred start the controller is enabled but not told to begin; poll then watches
        // for the frame to start.
        waiting = config->deferred_start;
        if (!waiting)
            status = karzor_reg_write(driver, KARZOR_REG_CREG, kCregStart);
    }
    if (status < VI_SUCCESS) {
        showStatus(status);
        return;
    }
    timer->start();
    HControl::start();
}

void BcControl::poll()
{
    ViUInt32 creg = 0;
    if (karzor_reg_read(currentDriverSession(), KARZOR_REG_CREG, &creg) < VI_SUCCESS)
        return; // the next tick asks again
    const bool busy = (creg & kCregBusy) != 0;
    if (waiting) {
        // While waiting, not busy means not begun yet, so this branch must return before the test
        // for the end of the frame.
        if (busy) {
            waiting = false;
            // Once more, so that the views drop the waiting state.
            HControl::start();
        }
        return;
    }
    if (!busy)
        stop();
}

void BcControl::stop()
{
    timer->stop();
    const ViStatus status = karzor_reg_write(currentDriverSession(), KARZOR_REG_CREG, kCregStop);
    if (status < VI_SUCCESS) {
        showStatus(status);
        return;
    }
    // The controller is told to stop first; otherwise it could read a restored header and carry on
    // with the frame.
    if (headersRewritten) {
        WaitCursor cursor;
        restoreFrameHeaders();
    }
    HControl::stop();
}

void BcControl::stopAtEndOfFrame()
{
    // No pass has begun that could be finished.
    if (waiting) {
        stop();
        return;
    }
    // Set before the first write, so that stop also undoes a rewrite that fails halfway.
    headersRewritten = true;
    const ViSession driver = currentDriverSession();
    // Every chunk is changed because the one being run is not known here. A header 0xFFC00104,
    // count 1023, becomes 0x100104.
    for (const SaveFrameHeader &saved : savedHeaders) {
        // Repeat count cleared, end flag set: the module ends the frame at
        // the next chunk header it reads.
        const ViUInt32 word = (saved.header & 0x3FFFFF) | bcframe::END_FLAG;
        ViUInt32 written = 0;
        const ViStatus status = karzor_mem_write(driver, saved.address, &word, 1, &written);
        if (status != VI_SUCCESS || written != 1) {
            stop();
            if (status != VI_SUCCESS)
                showStatus(status);
            else
                showError(bctext::kDeviceWriteError);
            return;
        }
    }
    // After a successful push the control keeps running; poll sees the frame end and calls stop,
    // which restores the headers.
    const ViStatus status = karzor_fifo_push(driver);
    if (status != VI_SUCCESS) {
        stop();
        showStatus(status);
    }
}

void BcControl::restoreFrameHeaders()
{
    const ViSession driver = currentDriverSession();
    for (const SaveFrameHeader &saved : savedHeaders) {
        ViUInt32 written = 0;
        const ViStatus status = karzor_mem_write(driver, saved.address, &saved.header, 1, &written);
        if (status != VI_SUCCESS || written != 1) {
            // Some chunks may still carry the end flag, so start has to refuse until a new load
            // has rebuilt the table.
            set_unloaded();
            return;
        }
    }
    if (karzor_fifo_push(driver) != VI_SUCCESS) {
        set_unloaded();
        return;
    }
    // Pushed is not there yet: a start right after this stop would run the
    // end-flagged headers still in the ring.
    if (waitForRingDelivery(driver, ringTimeout) != VI_SUCCESS) {
        set_unloaded();
        return;
    }
    // Cleared only once the original headers have arrived; after a failure the next load resets
    // it.
    headersRewritten = false;
}

BcControl *createBcControl(zor::core::ISDEquip *equip)
{
    return zor::core::newRolePart<BcControl>(equip);
}

void destroyBcControl(BcControl *control)
{
    // Counterpart of the newRolePart call in createBcControl.
    zor::core::deleteRolePart(control);
}

zor::core::IHControl *asHControl(BcControl *control)
{
    // The conversion to the base needs the complete class, which callers with only a forward
    // declaration lack.
    return control;
}
