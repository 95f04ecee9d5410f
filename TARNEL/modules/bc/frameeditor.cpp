/*
 * Edits a frame's message list while keeping each message's relation to its neighbours. A list
 * operation captures the states of the messages it affects, changes the list through rows_ and
 * gives the states back with applyState, because a message is judged against its predecessor, and
 * message 0 against the last one. It ends in listChanged, which sets the current row and sends the
 * signals. Edits of a single message reach changed, by way of currentChanged or normalise, and it
 * carries the rules on to the next message. While recheckAll runs, renormalizing_ holds
 * modification marks back in modifiedInPass_.
 */
#include "frameeditor.h"

#include "bc_config.h"
#include "bcwords.h"
#include "mode_codes.h"

#include <algorithm>

using zor::device::BcConfig;
using zor::device::BcMessage;
using zor::device::wgword;
using namespace bceditor;

// Rows ----------------------------------------------------------------------------

FrameRows::~FrameRows() = default;

void FrameRows::insertMessage(int row, BcMessage *m)
{
    // A row equal to the list's size appends; a larger one is out of range.
    config_->messages.insert(config_->messages.begin() + row, m);
}

void FrameRows::removeMessage(int row)
{
    // The list holds raw pointers, so erase alone would leak the message.
    delete config_->messages[std::size_t(row)];
    config_->messages.erase(config_->messages.begin() + row);
}

void FrameRows::swapMessages(int upper)
{
    std::swap(config_->messages[std::size_t(upper)], config_->messages[std::size_t(upper) + 1]);
}

// The plain form has no view, so there is nothing to refresh.
void FrameRows::refreshRow(int) {}

// Editor ----------------------------------------------------------------------------

FrameEditor::FrameEditor(BcConfig *config, FrameTiming timing, FrameRows *rows, QObject *parent)
    : QObject(parent), config_(config), timing_(std::move(timing)), rows_(rows)
{
    // After this rows_ is not null, which the other methods rely on when they call it unchecked.
    if (rows_ == nullptr) {
        ownRows_ = std::make_unique<FrameRows>(config);
        rows_ = ownRows_.get();
    }
}

FrameEditor::~FrameEditor() = default;

int FrameEditor::count() const
{
    return int(config_->messages.size());
}

BcMessage *FrameEditor::message(int i) const
{
    return config_->messages[std::size_t(i)];
}

const std::vector<BcMessage *> &FrameEditor::messages() const
{
    return config_->messages;
}

int FrameEditor::previousIndex(int i) const
{
    // The frame is treated as a ring: in a frame of one message the result is that message itself,
    // so callers that need a real neighbour compare the two indexes.
    return i == 0 ? count() - 1 : i - 1;
}

int FrameEditor::nextIndex(int i) const
{
    // The frame must not be empty, since the remainder would divide by zero. With 3 messages,
    // message 2 is followed by (2 + 1) % 3 = 0.
    return (i + 1) % count();
}

void FrameEditor::setCommonRules(bool broadcastsOff, bool modeCommandsOff)
{
    broadcastsOff_ = broadcastsOff;
    modeCommandsOff_ = modeCommandsOff;
}

BcMessageRules FrameEditor::rules() const
{
    return BcMessageRules(broadcastsOff_, modeCommandsOff_, renormalizing_);
}

void FrameEditor::markModified()
{
    // Each mark tells the device tree, the control and the main window;
    // once per message of a re-check made the tree measure all its rows
    // thousands of times over.
    if (renormalizing_) {
        // recheckAll turns this flag into one real mark when its pass ends.
        modifiedInPass_ = true;
        return;
    }
    config_->set_modified(true);
}

// Current message ---------------------------------------------------------------------

BcMessage *FrameEditor::currentMessage() const
{
    // An index left outside the list gives null here, so callers test the pointer and not the
    // index.
    return current_ < 0 || current_ >= count() ? nullptr : message(current_);
}

void FrameEditor::setCurrent(int i)
{
    if (i == current_)
        return;
    // Stored before the signal, so a slot that asks for the current message gets the new one. List
    // operations use listChanged instead, because after them the same index can name another
    // message.
    current_ = i;
    emit currentMessageChanged(i);
}

void FrameEditor::captureNextState()
{
    // The count is tested before nextIndex is called, which needs a frame that is not empty.
    nextState_ = current_ >= 0 && count() > 0 ? captureState(nextIndex(current_)) : NeighbourState{};
}

void FrameEditor::currentChanged(bool propagate)
{
    if (current_ < 0)
        return;
    // nextState_ is passed by reference, so a propagating edit leaves it renewed for the edit
    // after it.
    changed(current_, propagate, nextState_);
}

void FrameEditor::changed(int i, bool propagate, NeighbourState &next)
{
    // A re-check refreshes every row once, at its end.
    if (!renormalizing_)
        rows_->refreshRow(i);
    markModified();
    // next must date from before the edit, since it describes the rules the following message kept
    // until then. Once they are restored it is captured again as the starting point of the next
    // edit; otherwise a second edit would restore an outdated state.
    if (propagate) {
        const int n = nextIndex(i);
        applyState(n, next);
        next = captureState(n);
    }
}

// Neighbour rules ---------------------------------------------------------------------

std::uint64_t FrameEditor::idleCredit(int i) const
{
    if (i != 0)
        return 0;
    const std::uint64_t frame = timing_.frameTime();
    const std::uint64_t period = config_->full_period();
    // period x 4 in ticks; a period beyond 2^62 us leaves no doubt.
    if (period > (UINT64_MAX >> 2))
        return UINT64_MAX - frame;
    // A period of 1000 us is 4000 ticks: a frame of 3000 ticks leaves a credit of 1000, and one of
    // 4500 gives 0 where the unsigned subtraction would wrap.
    const std::uint64_t ticks = period * 4;
    return ticks > frame ? ticks - frame : 0;
}

NeighbourState FrameEditor::captureState(int i) const
{
    if (i < 0 || i >= count())
        return NeighbourState{};
    return BcMessageRules::captureState(message(i), message(previousIndex(i)), idleCredit(i), timing_.minimumGap(i));
}

bool FrameEditor::applyState(int i, const NeighbourState &s)
{
    if (i < 0 || i >= count())
        return false;
    // The timing goes in as callables, so it is computed when the rules ask for it and sees what
    // they have already rewritten in the message. captureState changes nothing and passes plain
    // values.
    const bool changed = BcMessageRules::applyState(
        message(i), message(previousIndex(i)), s, [this, i] { return timing_.minimumGap(i); },
        [this, i] { return idleCredit(i); });
    if (changed) {
        if (!renormalizing_)
            rows_->refreshRow(i);
        markModified();
        emit messageRewritten(i);
    }
    return changed;
}

// Stores the result without a row refresh or a modification mark; both remain with the caller.
void FrameEditor::correctTiming(int i)
{
    if (i < 0 || i >= count())
        return;
    BcMessage *m = message(i);
    const BcMessage *prev = message(previousIndex(i));
    // A null result ends the correction before a gap is computed or stored.
    if (BcMessageRules::prepareTiming(m, prev) == nullptr)
        return;
    // Taken after the first word's counting bits are set: the minimum
    // depends on them.
    const std::uint32_t minimum = timing_.minimumGap(i);
    const std::uint64_t credit = i == 0 ? idleCredit(0) : 0;
    BcMessageRules::storeGap(m, BcMessageRules::correctedGap(m, prev, i == 0, minimum, credit));
}

void FrameEditor::clearOverlayChain(int from)
{
    // The rules return the rows they cleared. Each is refreshed, but the configuration is marked
    // only once.
    const std::vector<int> rows = BcMessageRules::clearOverlayChain(config_->messages, from);
    for (int j : rows)
        rows_->refreshRow(j);
    if (!rows.empty())
        markModified();
}

// List operations ---------------------------------------------------------------------

std::unique_ptr<BcMessage> FrameEditor::defaultMessage() const
{
    auto m = std::make_unique<BcMessage>();
    // The configuration's minimum pause gap, as far as one item holds it.
    const auto g = std::uint16_t(std::min<std::uint32_t>(config_->min_pause_gap(), bcword::MAX_ITEM_GAP));
    m->format = gost::MF_BC_RT;
    // Terminal 0, receive, subaddress 1, one data word, counted from the
    // end of the previous segment.
    zor::device::wgword cw = make_command_item(0, false, 1, 1, false, false);
    // make_command_item leaves the pause field zero, so OR is enough to set it. m->gap below takes
    // the same value, which keeps the message and its first word in agreement.
    cw.wg_pw |= std::uint32_t(g) << bcword::GAP_SHIFT;
    m->commandwords.push_back(cw);
    m->datawords.push_back(make_data_item(0, false, false));
    m->gap = g;
    m->chn = false;
    m->overlay = false;
    m->wait_1rt = false;
    return m;
}

int FrameEditor::listChanged(int i)
{
    // Both signals go out even when the index is unchanged, because another message may now stand
    // there. current_ is set first, so slots read the new row.
    current_ = i;
    emit rowsChanged(count());
    emit currentMessageChanged(i);
    return i;
}

// Places m before the current message and gives it the state s. With current 1 in a frame of 3,
// the new message takes row 1 and the old one moves to row 2, where it gets back its state sn.
// With selectNext the old message stays current at row 2; without it the new one at row 1 becomes
// current.
int FrameEditor::insertMessage(std::unique_ptr<BcMessage> m, const NeighbourState &s, bool selectNext)
{
    int pos = current_ >= 0 ? current_ : count();
    // The state of the message that will follow the new one.
    const NeighbourState sn = current_ >= 0 && current_ < count() ? captureState(current_) : NeighbourState{};
    // Ownership passes to the list here. sn has to be captured before this, since the insertion
    // gives the following message another predecessor.
    rows_->insertMessage(pos, m.release());
    markModified();
    applyState(pos, s);
    const int n = pos < count() - 1 ? pos + 1 : 0;
    applyState(n, sn);
    // applyState refreshes only a row it changed, but this row has a new predecessor in either
    // case.
    rows_->refreshRow(n);
    if (selectNext && pos < count() - 1)
        ++pos;
    return listChanged(pos);
}

std::optional<int> FrameEditor::insertNew()
{
    // The copy takes the current message's state with it, so it is held to the same rules in its
    // new place.
    if (const BcMessage *cur = currentMessage())
        return insertMessage(std::make_unique<BcMessage>(*cur), captureState(current_), true);
    return insertMessage(defaultMessage(), NeighbourState{}, true);
}

std::optional<int> FrameEditor::removeCurrent()
{
    const int k = current_;
    if (k < 0 || k >= count())
        return std::nullopt;
    // The follower's state is read while the removed message is still its predecessor. Removing
    // row 1 of 3 gives n = 2, and that message is found at n - 1 = 1 afterwards; removing the last
    // row gives n = 0, which does not shift.
    const int n = k < count() - 1 ? k + 1 : 0;
    const NeighbourState sn = captureState(n);
    // Cleared before the row goes, so code that runs during the removal finds no current message
    // rather than a deleted one.
    current_ = -1;
    rows_->removeMessage(k);
    markModified();
    if (count() > 0)
        applyState(n > 0 ? n - 1 : 0, sn);
    // Removing the last row selects the one above it, and removing the only row gives 0 - 1 = -1,
    // meaning none.
    return listChanged(k < count() ? k : count() - 1);
}

bool FrameEditor::copyCurrent()
{
    const BcMessage *cur = currentMessage();
    if (cur == nullptr)
        return false;
    // An independent copy, so later edits or removal of the original do not reach the clipboard.
    // The state is captured now because it depends on the predecessor at this moment.
    clipboard_ = std::make_unique<BcMessage>(*cur);
    clipboardState_ = captureState(current_);
    emit clipboardChanged();
    return true;
}

std::optional<int> FrameEditor::paste()
{
    if (!clipboard_)
        return std::nullopt;
    // Copies the clipboard again instead of moving it out, so the same message can be pasted
    // repeatedly.
    return insertMessage(std::make_unique<BcMessage>(*clipboard_), clipboardState_, false);
}

std::optional<int> FrameEditor::moveUp()
{
    const int k = current_;
    if (k < 1 || k >= count())
        return std::nullopt;
    // Three messages get a new predecessor: the two that swap and the one after them. With k = 2
    // of 4 these are rows 1, 2 and 3. All three states are captured before the swap, which would
    // otherwise alter what they are measured against.
    const int n = k < count() - 1 ? k + 1 : 0;
    const NeighbourState sa = captureState(k - 1);
    const NeighbourState sb = captureState(k);
    const NeighbourState sc = captureState(n);
    rows_->swapMessages(k - 1);
    markModified();
    // The states cross over with their messages: sb belongs to the one that is now at k - 1.
    applyState(k - 1, sb);
    applyState(k, sa);
    // In a two-message frame n is one of the pair, already restored.
    if (n != k - 1 && n != k)
        applyState(n, sc);
    return listChanged(k - 1);
}

std::optional<int> FrameEditor::moveDown()
{
    const int k = current_;
    if (k < 0 || k >= count() - 1)
        return std::nullopt;
    // The message after the pair, wrapping to 0: k = 1 of 4 gives 3, and k = 2 of 4 gives 0. In a
    // frame of two it falls on k itself, and the test below skips it.
    const int n = k < count() - 2 ? k + 2 : 0;
    const NeighbourState sa = captureState(k);
    const NeighbourState sb = captureState(k + 1);
    const NeighbourState sc = captureState(n);
    rows_->swapMessages(k);
    markModified();
    applyState(k, sb);
    applyState(k + 1, sa);
    if (n != k && n != k + 1)
        applyState(n, sc);
    return listChanged(k + 1);
}

void FrameEditor::changeIdleCredit(const std::function<void()> &change)
{
    const bool any = count() > 0;
    // Captured under the old credit and applied under the new one, so change must run between the
    // two. It also runs for an empty frame, where only the mark follows.
    const NeighbourState s = any ? captureState(0) : NeighbourState{};
    change();
    if (any)
        applyState(0, s);
    markModified();
    // Only the first row's text depends on the period.
    if (any)
        rows_->refreshRow(0);
}

// Word rules ----------------------------------------------------------------------------

bool FrameEditor::setBroadcast(BcMessage *m, bool b) const
{
    if (m == nullptr || m->commandwords.empty())
        return false;
    gost::CommandWord cw = commandAt(m, 0);
    // Setting the switch while broadcasts are off falls through to the refusal below. Only the
    // message is rewritten here; the caller refreshes and marks when the result is true.
    if (b && !broadcastsOff_) {
        if (cw.address() == gost::kBroadcastAddress)
            return false;
        cw = withAddress(cw, gost::kBroadcastAddress);
    } else if (broadcastsOff_ || renormalizing_ || cw.address() != gost::kBroadcastAddress) {
        return false;
    } else {
        cw = withAddress(cw, 30);
    }
    writeCommand(m, 0, cw);
    BcMessageRules::setBroadcastFormat(m, b);
    return true;
}

bool FrameEditor::setControlWord(wgword *w, std::uint32_t v, bool waitTouched)
{
    BcMessage *m = currentMessage();
    const std::uint32_t old = w->wg_pw;
    std::uint32_t now = v | bcword::WORD_PAUSE;
    // Only the first word's pause is mirrored in the message's gap, so other words are stored as
    // they are.
    if (m == nullptr || w != m->first_word()) {
        w->wg_pw = now;
        return false;
    }
    // Counted from the external pulse: the pause goes.
    if ((now & bcword::COU_ESYNC) != 0 && (old & bcword::COU_ESYNC) == 0)
        now &= ~bcword::GAP_MASK;
    w->wg_pw = now;
    // The message's gap moves with the field; never below 0.
    const std::int64_t gap = std::int64_t(m->gap) + std::int64_t(bcword::gapOf(now)) - bcword::gapOf(old);
    // With a gap of 100, a field going from 40 to 60 gives 120. With a gap of 10, a field going
    // from 40 to 0 gives -30, stored as 0; the signed 64-bit sum keeps it from wrapping.
    m->gap = std::uint32_t(std::clamp<std::int64_t>(gap, 0, UINT32_MAX));
    if ((now & bcword::COU_AACT) != 0 && !waitTouched)
        m->wait_1rt = true;
    return true;
}

void FrameEditor::setGap(std::uint32_t v)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    // Changes the message alone; the row refresh and the modification mark are left to the caller.
    m->gap = v;
    // Without words only the message's gap is stored.
    if (wgword *first = m->first_word())
        first->wg_pw = (first->wg_pw & ~bcword::GAP_MASK) | ((v & bcword::MAX_ITEM_GAP) << bcword::GAP_SHIFT);
}

bool FrameEditor::setBus(bool busB)
{
    BcMessage *m = currentMessage();
    if (m == nullptr || m->chn == busB)
        return false;
    // A bus-change bit that followed the buses follows the new bus; one the
    // operator set against them stays.  A message without words has none.
    const int p = previousIndex(current_);
    // Both followBusChange calls come before setBus, because they compare bus-change bits with the
    // buses as they still stand. A message that is its own neighbour is skipped.
    if (p != current_)
        BcMessageRules::followBusChange(m, message(p));
    const int n = nextIndex(current_);
    if (n != current_ && BcMessageRules::followBusChange(message(n), m)) {
        // The next message is a different row from the edited one, so its refresh and mark are
        // made here.
        rows_->refreshRow(n);
        markModified();
    }
    BcMessageRules::setBus(m, busB);
    return true;
}

bool FrameEditor::setOverlay(bool b)
{
    BcMessage *m = currentMessage();
    // Clearing is accepted in any position. The test for message 0 comes first, so that current_ -
    // 1 is a valid index when it is used.
    if (m == nullptr || (b && (current_ == 0 || m->chn == message(current_ - 1)->chn)))
        return false;
    m->overlay = b;
    return true;
}

void FrameEditor::takeShownWords(const std::uint16_t *values, int count)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return;
    // A negative count becomes 0, and the message's own words set the upper limit: 32 shown values
    // for a message of 4 words write 4.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(count, 0)), m->datawords.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t &co_da = m->datawords[i].co_da;
        // Only the low 16 bits are replaced, so the sync and error bits above them survive.
        co_da = (co_da & ~bcword::WORD_MASK) | values[i];
    }
}

bool FrameEditor::takeClickedWords(const std::uint16_t *values, int count, int n)
{
    BcMessage *m = currentMessage();
    if (m == nullptr)
        return false;
    const int limit = int(std::min<std::size_t>(std::size_t(std::max(count, 0)), m->datawords.size()));
    bool changed = false;
    // A click on word 5 covers indexes 4 and 3, and one on word 1 only index 0. An index past the
    // shown or stored words is skipped while the other is still taken.
    for (int i : {n - 1, n - 2}) {
        if (i < 0 || i >= limit || (i == n - 2 && n - 1 == 0))
            continue;
        std::uint32_t &co_da = m->datawords[std::size_t(i)].co_da;
        if ((co_da & bcword::WORD_MASK) != values[i]) {
            co_da = (co_da & ~bcword::WORD_MASK) | values[i];
            changed = true;
        }
    }
    return changed;
}

bool FrameEditor::waitApplies(int i) const
{
    if (i < 0 || i >= count())
        return false;
    const wgword *first = firstWord(message(i));
    // For message 0 the predecessor is the last message of the frame.
    return message(previousIndex(i))->format == gost::MF_RT_RT && first != nullptr
           && (first->wg_pw & bcword::COU_AACT) != 0;
}

// Re-check ----------------------------------------------------------------------------

FrameEditor::Showing FrameEditor::normaliseCurrent(ShownWords &shown)
{
    // Needs a current message, as normalise uses its index unchecked.
    return normalise(current_, shown, nextState_);
}

// Applies the rules of the message's class, then starts again whenever they turn it into another
// class. Each change goes through changed, so next stays up to date between steps. i must be a
// valid index, and shown.count must point to a variable.
FrameEditor::Showing FrameEditor::normalise(int i, ShownWords &shown, NeighbourState &next)
{
    Showing showing;
    BcMessage *m = message(i);
    const BcMessageRules r = rules();
    const auto showWords = [&shown, m] {
        // Values beyond n are left as they were, and a word added later can be filled from them.
        const int n = int(std::min<std::size_t>(m->datawords.size(), kMaxShownWords));
        for (int k = 0; k < n; ++k)
            shown.values[k] = std::uint16_t(m->datawords[std::size_t(k)].co_da & bcword::WORD_MASK);
        *shown.count = n;
    };
    // The broadcast switch shows the message's own broadcast flag.
    const auto showReceiver = [this, i, m, &next] {
        // Passing the message's own flag rewrites the address only where the two disagree.
        if (setBroadcast(m, isBroadcast(m)))
            changed(i, true, next);
    };
    // Whether wait_1rt may stay, as the class's showing found it.
    bool waits = false;
    // Each turn adds a page, so a message reclassed once leaves two, the last being the class it
    // ends with.
    for (;;) {
        const wgword *first = m->first_word();
        const Showing::Page page{classOf(m), message(previousIndex(i))->format == gost::MF_RT_RT,
                                 first != nullptr && (first->wg_pw & bcword::COU_AACT) != 0};
        showing.pages.push_back(page);
        // Read before this turn's rules touch the message and overwritten on each turn, so the
        // test after the loop uses the final class's value.
        waits = waitApplies(i);
        BcRuleOutcome o;
        switch (classOf(m)) {
        case gost::TC_BC_RT:
            o = r.normaliseBcToRt(m);
            if (o.changed || o.reclassed)
                changed(i, true, next);
            // A reclassed message is shown by the next turn, under its new class.
            if (!o.reclassed) {
                showReceiver();
                showWords();
            }
            break;
        case gost::TC_RT_BC:
            o = r.normaliseRtToBc(m);
            if (o.changed || o.reclassed)
                changed(i, true, next);
            break;
        case gost::TC_RT_RT:
            if (r.normaliseRtToRt(m).changed)
                changed(i, true, next);
            showReceiver();
            break;
        // commandAt below reads word 0, so a command word has to exist first.
        case gost::TC_MODE:
            // The list learns of an added word before the rules run on.
            if (addCommand(m, 0, true, 0, 1))
                changed(i, true, next);
            o = r.normaliseMode(m);
            if (o.changed || o.reclassed)
                changed(i, true, next);
            showing.shownAddress = o.shownAddress;
            if (!o.reclassed) {
                showReceiver();
                showWords();
                const bool known = gost::find_mode_code(commandAt(m, 0).mode_code()) != nullptr;
                shown.rawMode = known ? 0 : 1;
                // A known code takes the data words its entry announces.
                const int k = BcMessageRules::expectedDataWords(m);
                // If the message holds no data word and its code announces one, the count goes
                // from 0 to 1 and the new word is filled from shown.values[0].
                if (known && std::size_t(k) != m->datawords.size()) {
                    *shown.count = k;
                    BcMessageRules::resizeDataWords(m, std::size_t(k), shown.values);
                    changed(i, true, next);
                }
            }
            break;
        default:
            showWords();
            break;
        }
        if (!o.reclassed)
            break;
    }
    // These last steps run once, on the class that was settled. The flag is only cleared here, not
    // set.
    if (!waits && m->wait_1rt) {
        m->wait_1rt = false;
        changed(i, true, next);
    }
    if (!broadcastsOff_ && r.leaveBroadcastAddress(m))
        changed(i, true, next);
    if (!BcMessageRules::overlayAllowed(config_->messages, i) && m->overlay) {
        m->overlay = false;
        changed(i, true, next);
    }
    return showing;
}

bool FrameEditor::recheckAll(bool broadcastsOff, bool modeCommandsOff, ShownWords &shown,
                             const std::function<void()> &showCurrent)
{
    if (broadcastsOff == broadcastsOff_ && modeCommandsOff == modeCommandsOff_)
        return false;
    // Has to precede the loop, because normalise builds its rules from these settings.
    setCommonRules(broadcastsOff, modeCommandsOff);
    renormalizing_ = true;
    for (int i = 0; i < count(); ++i) {
        // Captured anew for each message, since the previous turn may have rewritten this one or
        // its neighbour. The last message propagates to message 0, which can therefore change
        // again after its own check.
        NeighbourState next = captureState(nextIndex(i));
        normalise(i, shown, next);
    }
    // Runs while renormalizing_ is still set, so the current message is shown under the same rules
    // as the pass and its marks are gathered too.
    if (showCurrent)
        showCurrent();
    // Cleared before markModified, which would otherwise only set modifiedInPass_ again and leave
    // the configuration unmarked.
    renormalizing_ = false;
    if (modifiedInPass_) {
        modifiedInPass_ = false;
        markModified();
    }
    return true;
}
