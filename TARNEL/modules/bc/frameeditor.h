#pragma once

// The bus controller's frame as the operator edits it, apart from any
// widget: the current message, the clipboard, the list operations with the
// neighbour rules each keeps, the new message's defaults, the first
// message's idle credit, and the re-check of every message after the common
// settings changed.  It announces what changed (the current message, the
// clipboard, the rows) by signals, and the window shows it; the list model
// makes the row changes it asks for (FrameRows).

#include "bcmessagerules.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zor::device {
class BcConfig;
class BcMessage;
} // namespace zor::device

// The rows of a frame, changed one at a time.  The plain form changes the
// message list alone; a list model announces each change around it.
class FrameRows
{
public:
    explicit FrameRows(zor::device::BcConfig *config) : config_(config) {}
    virtual ~FrameRows();

    // m (owned from then on) becomes message `row`.
    virtual void insertMessage(int row, zor::device::BcMessage *m);
    // Message `row` goes and is destroyed.
    virtual void removeMessage(int row);
    // Messages `upper` and `upper` + 1 change places.
    virtual void swapMessages(int upper);
    // The row's message changed (its text, and its neighbours' texts, with it).
    virtual void refreshRow(int row);

protected:
    zor::device::BcConfig *config_;
};

// The module's timing as the neighbour rules ask for it (the controller's
// frame checks): the minimum gap of message i with the minimum pause, and
// the whole frame's time, both in 0.25 us ticks.
struct FrameTiming
{
    std::function<std::uint16_t(int)> minimumGap;
    std::function<std::uint64_t()> frameTime;
};

class FrameEditor : public QObject
{
    Q_OBJECT

public:
    using BcMessage = zor::device::BcMessage;

    // rows may be null: the editor then changes the list itself.  It does
    // not own rows.
    FrameEditor(zor::device::BcConfig *config, FrameTiming timing, FrameRows *rows = nullptr,
                QObject *parent = nullptr);
    ~FrameEditor() override;

    int count() const;
    BcMessage *message(int i) const;
    const std::vector<BcMessage *> &messages() const;
    // The message before i: i - 1, or the last one for message 0.
    int previousIndex(int i) const;
    // The message after i: i + 1, or message 0 after the last.
    int nextIndex(int i) const;

    // The common settings the rules follow (bc_brcst_dis, mc_dis).
    void setCommonRules(bool broadcastsOff, bool modeCommandsOff);
    bool broadcastsOff() const { return broadcastsOff_; }
    bool modeCommandsOff() const { return modeCommandsOff_; }
    // Every message is being checked again after the common settings
    // changed: the rules keep address 31 and subaddress 0 meanwhile, and the
    // configuration is marked modified once, at the end.
    bool renormalizing() const { return renormalizing_; }
    BcMessageRules rules() const;

    // Marks the configuration modified (once for a whole re-check).
    void markModified();

    // A list operation, an editor fill or the re-check of every message is
    // running: the list buttons are refused until it ends, since the
    // editor's pause delivers clicks whose index would name a message that
    // moved or went.  Busy counts one such scope.
    bool busy() const { return busyDepth_ > 0; }
    class Busy
    {
    public:
        explicit Busy(FrameEditor &editor) : editor_(editor) { ++editor_.busyDepth_; }
        ~Busy() { --editor_.busyDepth_; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        FrameEditor &editor_;
    };

    // Current message ------------------------------------------------------
    int current() const { return current_; }
    BcMessage *currentMessage() const;
    // Message i (-1: none) becomes current; currentMessageChanged when it was not.
    void setCurrent(int i);
    // The neighbour state of the message after the current one, as it stood
    // when the current message was shown.
    const NeighbourState &nextState() const { return nextState_; }
    void captureNextState();
    // After an edit of the current message: its row refreshed, the
    // configuration marked modified and, with propagate, the next message
    // brought back to the rules it kept.
    void currentChanged(bool propagate);

    // Neighbour rules -------------------------------------------------------
    // Message 0's credit: the idle time the period leaves after the frame,
    // in ticks; 0 for every other message.
    std::uint64_t idleCredit(int i) const;
    NeighbourState captureState(int i) const;
    // True when message i changed (its row refreshed, the configuration
    // marked modified, messageRewritten sent).
    bool applyState(int i, const NeighbourState &s);
    // The first word's counting bits and the gap corrected against the
    // previous message (the minimum gap, or the idle credit for message 0).
    void correctTiming(int i);
    // Clears the overlay of the messages after `from` that may no longer
    // overlay.
    void clearOverlayChain(int from);

    // List operations -------------------------------------------------------
    // Each that did something makes a row current and returns it (-1 when
    // the frame is left empty), after rowsChanged and currentMessageChanged; one
    // that did nothing returns nothing and announces nothing.
    // A copy of the current message, or the default message, before the
    // current one (at the end when none is current).
    std::optional<int> insertNew();
    std::optional<int> removeCurrent();
    // A copy of the current message goes to the clipboard (clipboardChanged);
    // false without a current message.
    bool copyCurrent();
    const BcMessage *clipboard() const { return clipboard_.get(); }
    const NeighbourState &clipboardState() const { return clipboardState_; }
    std::optional<int> paste();
    std::optional<int> moveUp();
    std::optional<int> moveDown();
    // The message a new one starts as in an empty frame.
    std::unique_ptr<BcMessage> defaultMessage() const;

    // A change of what message 0's idle credit follows (the period):
    // message 0 keeps the rules it kept, the configuration is marked
    // modified and the first row, whose text shows the period, refreshed.
    void changeIdleCredit(const std::function<void()> &change);

    // Word rules of the editor -----------------------------------------------
    // The broadcast switch of message m: b moves the first command word to
    // the broadcast address (where broadcasts are on); clearing it moves a
    // broadcast address to 30, except during a re-check.  True when the word
    // was rewritten (its format then follows b).
    bool setBroadcast(BcMessage *m, bool b) const;
    // A new transmission-control word v for word w of the current message
    // (the pause flag always set).  For the first word: setting ESYNC clears
    // the pause, the message's gap moves with the field, and AACT sets
    // wait_1rt unless the operator set it himself (waitTouched).  True when w
    // is the first word.
    bool setControlWord(zor::device::wgword *w, std::uint32_t v, bool waitTouched);
    // The message's gap v (and its first word's gap field).
    void setGap(std::uint32_t v);
    // The current message's bus (every word's bus bit with it); a bus-change
    // bit of it or of the next message that agreed with the buses follows.
    // False when the bus is already b.
    bool setBus(bool busB);
    // The current message overlays its predecessor: refused (false) for
    // message 0 and for one on its predecessor's bus.
    bool setOverlay(bool b);
    // The data words' values (bits 0..15) from the first `count` shown ones.
    void takeShownWords(const std::uint16_t *values, int count);
    // A click on shown word n (from 1) takes words n - 1 and, after the
    // first, n - 2 from the shown values where they differ; true when one
    // changed.
    bool takeClickedWords(const std::uint16_t *values, int count, int n);
    // Whether wait_1rt applies to message i: it follows a terminal-to-
    // terminal message and its first word counts from the response.
    bool waitApplies(int i) const;

    // Re-check ----------------------------------------------------------------
    // The data words the editor shows (at most kMaxShownWords) as the fill
    // leaves them: a grown count takes its new words' values from them.
    struct ShownWords
    {
        std::uint16_t *values = nullptr;
        int *count = nullptr;
        // The raw command mode of the last mode command shown, -1 for none.
        int rawMode = -1;
    };
    // What a showing of a message needs besides the message.
    struct Showing
    {
        // The pages it passed through, the last one its own: a message the
        // rules rewrite as another class is shown again as that class.
        struct Page
        {
            gost::TransferClass cls;
            // As the page found the message: it follows a terminal-to-
            // terminal message (the wait box shows), its first word counts
            // from the response (the box may be used).
            bool waitShown;
            bool waitEnabled;
        };
        std::vector<Page> pages;
        // Mode commands: the address the editor shows (see BcRuleOutcome).
        int shownAddress = -1;
    };
    // Brings message i in line with the rules as its showing does, and the
    // message after it with the rules it kept (next: its state before).
    Showing normalise(int i, ShownWords &shown, NeighbourState &next);
    // The same for the current message, with nextState.
    Showing normaliseCurrent(ShownWords &shown);
    // After a change of the common settings: every message in order, then
    // showCurrent (the current message shown again under the same rules);
    // the configuration is marked modified once when anything changed.
    // False, and nothing done, when the rules did not change.
    bool recheckAll(bool broadcastsOff, bool modeCommandsOff, ShownWords &shown,
                    const std::function<void()> &showCurrent);

signals:
    // Message i was rewritten by a neighbour rule.
    void messageRewritten(int i);
    // Message i is current now (-1: none): another message than before, or
    // the same one at another row.
    void currentMessageChanged(int i);
    // The clipboard holds a new copy.
    void clipboardChanged();
    // Messages were inserted, removed or moved; the frame now has `count`.
    void rowsChanged(int count);

private:
    int insertMessage(std::unique_ptr<BcMessage> m, const NeighbourState &s, bool selectNext);
    // The end of a list operation that did something: row i is current.
    int listChanged(int i);
    // One message of a showing: refresh, mark and propagate.
    void changed(int i, bool propagate, NeighbourState &next);

    zor::device::BcConfig *config_;
    FrameTiming timing_;
    std::unique_ptr<FrameRows> ownRows_;
    FrameRows *rows_;
    bool broadcastsOff_ = false;
    bool modeCommandsOff_ = false;
    bool renormalizing_ = false;
    bool modifiedInPass_ = false;
    int current_ = -1;
    int busyDepth_ = 0;
    NeighbourState nextState_;
    std::unique_ptr<BcMessage> clipboard_;
    NeighbourState clipboardState_;
};
