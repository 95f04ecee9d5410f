#pragma once

#include "HControl.h"
#include "ISDEquip.h"
#include "config.h"
#include "rt_tables.h"

#include <libzor/zor.h>

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <list>
#include <vector>

using RtEquip = zor::core::ISDEquipImpl<zor::device::RtConfig, RtControl, RtWindow>;

// One data block a load allocated: the block, whether a word-count mask heads
// it (the response's rt_des bit 16) and the mask, which may be 0, then the
// response's data words that follow it.
struct RtBlockEntry
{
    zor_chunk *block = nullptr;
    bool mask_word = false;
    std::uint32_t lt_bits = 0;
    const std::vector<zor::device::wgword> *words = nullptr;
};

// The control object of one simulated remote terminal: writes the terminal's
// tables into module memory (load), switches the terminal on and off in the
// module's rtena register (start, stop) and dumps what was written (dump).
// Lives in the user-interface thread; every failure is shown in a box titled
// "Error" parented to the terminal's window, or without parent while the
// control has no window.
class RtControl : public zor::core::HControl
{
    Q_OBJECT
public:
    // Throws std::bad_cast when the equipment is not a remote terminal's.
    explicit RtControl(zor::core::ISDEquip *equipment);
    // Forgets the blocks of the last load; they stay allocated in the module.
    ~RtControl() override;

    // The terminal's window, which the control disables and parents its boxes
    // to; the window hands itself over when it is built.
    void setWindow(QWidget *window);
    QWidget *window() const { return window_; }

    void load() override;
    void start() override;
    void stop() override;

    // Writes the words of the terminal's tables (overall false) or of the
    // word range start..end (overall true) into a text file in the current
    // folder, from the memory manager's copy of module memory.
    void dump(std::uint32_t start, std::uint32_t end, bool overall);

    // Only clears the running flag (with its signals): the module already
    // switched the terminal off.
    void markStopped() { HControl::stop(); }

    zor::device::RtConfig *config() const { return config_; }
    const std::list<RtBlockEntry> &blocks() const { return blocks_; }

    // Fills d with this terminal's empty descriptor.
    void emptyDescriptor(rt_tables::RtResponseDescriptor &d) const;
    // Fills d from the response (the empty descriptor for null); allocates
    // the response's data block when it has data words or rt_des bit 16 (a
    // mask word, 0 included) and appends it to the block list.  A mask-only
    // block that cannot be had leaves the response without its count rule for
    // this load (bit 16 cleared in d).  Throws rt_exception.
    void fillDescriptor(rt_tables::RtResponseDescriptor &d, const zor::device::RtResponse *r);

    // The first response of the table for subaddress sa and direction tx.
    static const zor::device::RtResponse *findResponse(const zor::device::RtResponseTable &table, unsigned sa, bool tx);
    // The first response of the table for the mode code and direction tx.
    static const zor::device::RtResponse *findModeCodeResponse(const zor::device::RtResponseTable &table, bool tx,
                                                               unsigned code);

    // How long a load waits for the carrier to transfer what it wrote
    // (kRingDeliveryTimeout unless changed): far above the longest load of a
    // fully configured terminal on the simulated module (bench/rt_load), so
    // only a carrier that has stopped transferring reaches it.
    void setRingTimeout(std::chrono::milliseconds timeout) { ringTimeout_ = timeout; }
    std::chrono::milliseconds ringTimeout() const { return ringTimeout_; }

private:
    unsigned rt() const { return config_->rt_number() & 31u; }
    void loadTables();
    void freeBlocks();
    void writeModeCodeTables();
    void writeDescriptor(std::uint32_t address, const rt_tables::RtResponseDescriptor &d);
    void writeBlocks();
    void writeBroadcastMasks();
    void waitForRing();
    void writeDump(std::FILE *file, std::uint32_t start, std::uint32_t end, bool overall);

    zor::device::RtConfig *config_ = nullptr;
    QPointer<QWidget> window_;
    RtEquip *equipment_ = nullptr;
    std::list<RtBlockEntry> blocks_;
    // Address of the scratch block for descriptors without a block of their
    // own, during a load.
    std::uint32_t scratch_ = 0;
    std::chrono::milliseconds ringTimeout_;
};

// The control factory of the remote terminal equipment: a new control for the
// equipment, also stored through out.  Exceptions of the constructor go on.
RtControl *createRtControl(RtControl **out, zor::core::ISDEquip *equipment);
// Deletes the control; null allowed.
void destroyRtControl(RtControl *control);
zor::core::IHControl *asHControl(RtControl *control);

// The main window's device check: marks stopped every running terminal whose
// rtena bit the module has cleared.  Never sets a running flag, never writes
// the register; a failed read changes nothing.
void syncRtRunningFlags();
