#pragma once

#include "HControl.h"
#include "IBCControl.h"
#include "bc_config.h"
#include "common_config.h"

#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>

class QTimer;
class QWidget;

namespace zor::core {
class ISDEquip;
}

// The bus controller's control object: turns the frame of BcConfig into the
// module's frame table (bcframetable.h), starts the module's bus controller,
// follows it every 100 ms until the frame has run out, and stops it at once
// or at the end of the current pass.  Also the judge of the frame: the format
// and pause checks and the timing arithmetic that the window, the message
// text and the load use (bcchecks.cpp).  User-interface thread only.
class BcControl : public zor::core::HControl, public zor::core::IBCControl
{
    Q_OBJECT
    Q_INTERFACES(zor::core::IBCControl)

public:
    // A chunk header as load wrote it, so that stopAtEndOfFrame's rewrite
    // can be undone.
    struct SaveFrameHeader
    {
        std::uint32_t address; // module word address of the chunk header
        std::uint32_t header;
    };

    explicit BcControl(zor::core::ISDEquip *equip);
    ~BcControl() override;

    void load() override;
    void start() override;
    void stop() override;

    // Has the module finish the current pass through the frame and stop.
    void stopAtEndOfFrame();
    // The 100 ms poll: notices the deferred start begin and the frame end.
    void poll();
    // Writes the saved chunk headers back and waits until the module has
    // them; a failure leaves the control unloaded.
    void restoreFrameHeaders();

    bool waiting_for_start() const override { return waiting; }

    // A critical box titled "Отказ" over the equipment's window (none while
    // there is no window).  The text is Windows-1251.
    void showError(const char *text);
    void showError(const QString &text);
    // showError with the device session's text of a driver status.
    void showStatus(std::int32_t status);

    // How long load and restoreFrameHeaders wait for the ring.
    void setRingTimeout(std::chrono::milliseconds timeout) { ringTimeout = timeout; }
    std::uint32_t loadedTableAddress() const { return tableAddress; }
    const QList<SaveFrameHeader> &frameHeaders() const { return savedHeaders; }

    // --- Frame checks and timing (bcchecks.cpp).  They read only the
    // configuration.  Times are in ticks of 0.25 us. ---

    // Flags of checkWord and checkMessage.
    enum CheckFlag : std::uint8_t {
        CODING_REMARK = 1, // reported as a coding error
        FRAME_ERROR = 2,   // reported as a format error
    };

    bool isValidCommandWord(std::uint16_t word) const;
    // The pause rule of a word after the message's first.
    bool checkWordPause(const zor::device::BcMessage *message, bool isData, int index) const;
    std::uint8_t checkWord(const zor::device::BcMessage *message, bool isData, int index) const;
    std::uint8_t checkMessage(const zor::device::BcMessage *message) const;
    // The word has a flag, or a control word other than its plain form.
    bool wordNeedsDetail(const zor::device::BcMessage *message, bool isData, int index) const;
    bool wordCountsFromSync(const zor::device::BcMessage *message, bool isData, int index) const;
    bool messageCountsFromSync(const zor::device::BcMessage *message) const;
    // Time from the message's start to a point of it: phase 1 its start, 2
    // the end of the controller's words, 3/4 start/end of the response, 5/6
    // start/end of the second response, 0 its end.
    std::uint32_t messagePhase(const zor::device::BcMessage *message, int phase) const;
    // One pass through the frame, the idle time that fills the period left out.
    std::uint64_t frameTime() const;
    std::uint16_t minimumGap(int index, bool withMinPause) const;
    bool gapBelowMinimum(int index, bool withMinPause) const;
    bool gapOverlapsPrevious(int index) const;
    // The interval the message really gets before it.
    std::uint32_t effectiveGap(int index) const;
    bool busChanged(int index) const;
    int indexOf(const zor::device::BcMessage *message) const;
    bool bcBroadcastDisabled() const;
    bool modeCodesDisabled() const;

    // The frame period in ticks; a period too long to count in 64-bit ticks
    // gives the largest value.
    std::uint64_t periodTicks() const;

    // What the checks and the timing above take from the configuration
    // besides the messages themselves: the message texts follow them.  A
    // check that comes to read another setting adds it here, or the frame
    // list keeps rows typeset from texts that no longer hold.
    struct TextSettings
    {
        // Read for every message: the effective minimum pause and response
        // timeout, the common values while the frame follows them.
        std::uint32_t minPause = 0;
        std::uint16_t responseTimeout = 0;
        bool broadcastsOff = false;
        bool modeCodesOff = false;
        // Read for the first message only (its idle credit).
        std::uint64_t periodTicks = 0;

        bool sameForEveryMessage(const TextSettings &o) const
        {
            return minPause == o.minPause && responseTimeout == o.responseTimeout && broadcastsOff == o.broadcastsOff
                   && modeCodesOff == o.modeCodesOff;
        }
    };
    // Found without BcConfig's effective getters, which copy the common
    // values into the frame's: the window, told of the common change after
    // the list, would then find no difference to show and mark.
    TextSettings textSettings() const;
    // The common configuration whose values the checks follow.
    zor::device::CommonConfig *commonConfig() const { return common; }

private:
    // The body of load after the pool was freed; false after a failure,
    // which it has shown.
    bool buildAndWrite();
    // The parent of the failure boxes: the equipment's window, or none.
    QWidget *boxParent() const;

    zor::device::CommonConfig *common;
    zor::device::BcConfig *config;
    std::uint32_t tableAddress = 0;
    QTimer *timer;
    bool headersRewritten = false;
    bool waiting = false;
    QList<SaveFrameHeader> savedHeaders;
    std::chrono::milliseconds ringTimeout;
};

// The phase of the previous message from which the message's first word
// counts its gap (1 when it has no words).
int gapReference(const zor::device::BcMessage *message);

// The bus controller's control factory for its equipment.
BcControl *createBcControl(zor::core::ISDEquip *equip);
// Deletes the control; null is allowed.
void destroyBcControl(BcControl *control);
zor::core::IHControl *asHControl(BcControl *control);
