#include "rtterminalmodel.h"

#include "common_config.h"
#include "rt_config.h"
#include "rt_exception.h"
#include "rt_timing.h"
#include "rt_legal.h"
#include "rtresponseeditor.h"
#include "rtwordchecker.h"
#include "rtwordeditor.h"

#include <cstdio>

using zor::device::RtResponse;

RtTerminalModel::RtTerminalModel(zor::device::RtConfig &rt, QObject *parent) : QObject(parent), rt_(rt), terminal_(rt)
{}

void RtTerminalModel::markModified()
{
    rt_.set_modified(true);
}

// ---- the current response ----------------------------------------------------

void RtTerminalModel::setCurrent(Item item, Where where, std::optional<RtSection> section, std::uint16_t tag)
{
    if (item != item_) {
        // Digits typed for the response shown so far reach it before the
        // editor lets its buffer go; else they would be lost at the next load.
        syncShownWords();
        hideWords();
    }
    item_ = item;
    current_ = where;
    section_ = section;
    tag_ = tag;
}

void RtTerminalModel::hideWords()
{
    // The editor reads the words at every paint: it lets go of them before
    // they are freed or move.
    emit wordsShown(nullptr, false);
    buffers_.hide();
}

void RtTerminalModel::addWords(Item item, const RtResponse &r)
{
    if (buffers_.value(item) != nullptr && buffers_.value(item) == buffers_.shownBuffer())
        hideWords();
    buffers_.insert(item, r);
}

WordBuffer *RtTerminalModel::showCurrentWords()
{
    hideWords();
    WordBuffer *buffer = buffers_.value(item_);
    const RtResponse *r = currentResponse();
    if (buffer == nullptr || r == nullptr)
        return nullptr;
    buffer->load(r->datawords);
    buffers_.show(item_);
    emit wordsShown(buffer, buffer->size() > 0);
    return buffer;
}

void RtTerminalModel::forgetItem(Item item)
{
    const WordBuffer *buffer = buffers_.value(item);
    if (item != nullptr && item == item_)
        dropCurrent();
    else if (buffer != nullptr && buffer == buffers_.shownBuffer())
        hideWords();
    buffers_.remove(item);
}

void RtTerminalModel::dropCurrent()
{
    hideWords();
    item_ = nullptr;
    current_ = Where::None;
    section_.reset();
    tag_ = 0;
}

RtResponse *RtTerminalModel::currentResponse() const
{
    return current_ == Where::Item && section_ ? terminal_.find(*section_, tag_) : nullptr;
}

RtResponse &RtTerminalModel::find(Where where, std::optional<RtSection> section, std::uint16_t tag) const
{
    if (where == Where::None)
        throw rt_exception(QStringLiteral("no current item selected"));
    if (where == Where::Outside)
        throw rt_exception(QStringLiteral("no parent found"));
    if (RtResponse *r = section ? terminal_.find(*section, tag) : nullptr)
        return *r;
    std::printf("ERROR: cannot find entry tag 0x%u\n", unsigned(tag));
    throw rt_exception(QStringLiteral("cannot find entry tag 0x%1").arg(tag, 4, 16, QLatin1Char(' ')));
}

RtResponse *RtTerminalModel::response()
{
    try {
        return &find(current_, section_, tag_);
    } catch (const rt_exception &e) {
        emit failed(e.message());
        return nullptr;
    }
}

bool RtTerminalModel::show(const std::function<void(RtResponse &)> &load)
{
    RtResponse *r = response();
    if (r == nullptr)
        return false;
    // "Заданное" starts from the set the pad shows: all counts, unless the
    // response holds a set of its own.
    legalSet_ = rt_legal::view(r->legal_table).set;
    allowed_ = rt_legal::allowedOfSet(legalSet_);
    showWhile([&] { load(*r); });
    return true;
}

void RtTerminalModel::showWhile(const std::function<void()> &fill)
{
    // Showing writes nothing: a write would mark the configuration modified,
    // which unloads the terminal, and would rewrite what a file holds
    // (tables of types 2 and 3, counts, word lists).
    const bool was = showing_;
    showing_ = true;
    fill();
    showing_ = was;
}

void RtTerminalModel::resetEditors()
{
    // Digits typed for the response shown before are stored before the
    // editor lets its buffer go; else they would be lost at the next load.
    syncShownWords();
    hideWords();
    countEdited_ = false;
}

// ---- rt_des fields ---------------------------------------------------------------

RtResponse *RtTerminalModel::fieldResponse(int selector, std::optional<int> written)
{
    if (current_ != Where::Item) {
        std::printf("ERROR: no parent found\n");
        return nullptr;
    }
    const bool writing = written.has_value();
    if (writing)
        std::printf("set_rtdes_val(%d, %d)\n", selector, *written);
    RtResponse *r = response();
    if (r != nullptr && !rt_response::knownField(selector)) {
        std::printf("ERROR: unknown rt_des bit index %d\n", selector);
        emit failed((writing ? QStringLiteral("ERROR: unknown rt_des bit index %1\n")
                             : QStringLiteral("ERROR: unknown rt_des bit index %1"))
                        .arg(selector));
        return nullptr;
    }
    return r;
}

std::optional<int> RtTerminalModel::field(int selector)
{
    const RtResponse *r = fieldResponse(selector, std::nullopt);
    if (r == nullptr)
        return std::nullopt;
    return RtResponseEditor(const_cast<RtResponse &>(*r)).field(selector);
}

bool RtTerminalModel::setField(int selector, int value)
{
    RtResponse *r = fieldResponse(selector, value);
    if (r == nullptr)
        return false;
    if (RtResponseEditor(*r).setField(selector, value))
        markModified();
    return true;
}

void RtTerminalModel::editFlag(int selector, bool on)
{
    if (showing_)
        return;
    switch (selector) {
    case rt_response::SWB_SAV:
        setField(selector, !on);
        break;
    case rt_response::DBCA:
        setField(selector, on);
        if (!on)
            setField(rt_response::DBCA_BCSTART, 0);
        followCountLock(on, false);
        break;
    case rt_response::LCMD_DW:
        setField(selector, on);
        followCountLock(on, true);
        break;
    case rt_response::WA:
        setField(selector, on);
        // The broadcast variant exists for receive responses only; elsewhere
        // it is written off.
        setField(rt_response::BRWARX, on && section_ == RtSection::Receive);
        break;
    default:
        setField(selector, on);
        break;
    }
    if (current_ == Where::Item)
        emit fieldsChanged();
}

void RtTerminalModel::followCountLock(bool on, bool clearWa)
{
    // dbca and lcmd_dw fix the count: taken from the command, locked so.
    const bool forced = field(rt_response::LCMD_DW).value_or(-1) > 0 || field(rt_response::DBCA).value_or(-1) > 0;
    // lcmd_dw takes wa off, and wa taken off takes brwarx with it; a
    // response without wa keeps the brwarx its file holds.
    if (clearWa && (on || forced) && field(rt_response::WA).value_or(0) > 0) {
        setField(rt_response::WA, 0);
        setField(rt_response::BRWARX, 0);
    }
    const RtResponse *r = currentResponse();
    const bool fromCommand = on || forced || (r != nullptr && rt_response::countFromCommand(r->rt_des));
    setCountFromCommand(fromCommand);
}

void RtTerminalModel::setCountFromCommand(bool on)
{
    // Only a response item has a count and a buffer (an add item has neither).
    if (showing_ || buffers_.shownBuffer() == nullptr)
        return;
    RtResponse *r = response();
    if (r == nullptr)
        return;
    const int n = defaultWordCount(section_, tag_);
    setField(rt_response::DW_COU, on ? int(rt_response::kCountFromCommand) : n);
    // The words are made again: the editors start at the first, even of none.
    resizeShown(*r, n, true);
    emit countChanged(n, on, rt_response::countLocked(r->rt_des));
}

void RtTerminalModel::resizeShown(RtResponse &r, int n, bool fromHead)
{
    WordBuffer *buffer = buffers_.shownBuffer();
    emit wordsShown(nullptr, false);
    if (RtWordBuffers::resize(*buffer, r, n))
        markModified();
    emit wordsShown(buffer, fromHead);
}

bool RtTerminalModel::typeCount(int n)
{
    if (showing_)
        return false;
    std::printf("dw_cou_ne_changed on %d\n", n);
    countEdited_ = true;
    markModified();
    return true;
}

bool RtTerminalModel::applyTypedCount(int n)
{
    WordBuffer *buffer = buffers_.shownBuffer();
    if (showing_ || buffer == nullptr)
        return false;
    const int oldSize = buffer->size();
    RtResponse *r = response();
    if (r == nullptr || !countEdited_)
        return false;
    countEdited_ = false;
    if (!rt_response::typedCountApplies(n, oldSize, r->rt_des))
        return false;
    std::printf("dw_cou_edFin:\nold size = %lu\nnew size = %lu\n", static_cast<unsigned long>(oldSize),
                static_cast<unsigned long>(n));
    // The editors are on the first word, when there is one, before the count
    // is stored.
    resizeShown(*r, n, n != 0);
    setField(rt_response::DW_COU, n);
    std::printf("set_rtdes_val(DW_COU, %lu)\n", static_cast<unsigned long>(n));
    markModified();
    return true;
}

int RtTerminalModel::defaultWordCount(std::optional<RtSection> section, std::uint16_t tag)
{
    const RtResponse *r = section ? terminal_.find(*section, tag) : nullptr;
    return r != nullptr ? rt_response::defaultWordCount(r->rt_des, *section, tag) : 0;
}

// ---- legal counts ------------------------------------------------------------------

void RtTerminalModel::setAllowedCounts(const std::bitset<32> &allowed)
{
    allowed_ = allowed;
    legalSet_ = rt_legal::setOfAllowed(allowed);
    std::printf("RtWindow::nPadChanged(): legal_table = 0x%x\n", legalSet_);
    if (storeLegalTable(rt_legal::Given, legalSet_))
        markModified();
}

bool RtTerminalModel::editLegalCounts(std::optional<rt_legal::Type> choice, std::uint32_t exactly, std::uint32_t from,
                                      std::uint32_t to)
{
    if (showing_)
        return false;
    const std::optional<rt_legal::Rule> rule = rt_legal::ruleOf(choice, exactly, from, to, legalSet_);
    // Leaving a field without a change changes nothing: marked modified,
    // the terminal would count as no longer loaded.
    if (rule && storeLegalTable(rule->type, rule->value))
        markModified();
    return true;
}

bool RtTerminalModel::storeLegalTable(std::uint32_t type, std::uint32_t value)
{
    std::printf("something with legal_table; t = %d, v = %u\n", int(type), value);
    RtResponse *r = response();
    if (r == nullptr)
        return false;
    const bool changed = rt_legal::store(r->legal_table, type, value);
    setField(rt_response::LEGAL_TABLE, rt_legal::restricts(type, value));
    return changed;
}

// ---- words ---------------------------------------------------------------------------

RtWordChecker RtTerminalModel::checker() const
{
    return RtWordChecker(minGap(), respTout_);
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::wordState(RtResponse &r, bool statusWord, int index, bool ok)
{
    const zor::device::wgword &w = statusWord ? r.statusword : r.datawords[std::size_t(index)];
    return WordState{statusWord, index, w.co_da, w.wg_pw, ok};
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::editStatusWord()
{
    RtResponse *r = response();
    if (r == nullptr)
        return std::nullopt;
    swEditing_ = true;
    return wordState(*r, true, 0, true);
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::clickDataWord(std::size_t n)
{
    if (showing_)
        return std::nullopt;
    syncShownWords();
    RtResponse *r = response();
    if (r == nullptr)
        return std::nullopt;
    const WordBuffer *buffer = buffers_.shownBuffer();
    if (buffer == nullptr || buffer->size() == 0 || n >= r->datawords.size())
        return WordState{false, -1, 0, 0, true};
    swEditing_ = false;
    return wordState(*r, false, int(n), true);
}

std::optional<RtWordEditor> RtTerminalModel::editedWord(int index, bool evenWhileShown)
{
    RtResponse *r = showing_ && !evenWhileShown ? nullptr : response();
    if (r == nullptr)
        return std::nullopt;
    WordBuffer *buffer = buffers_.shownBuffer();
    return RtWordEditor(*r, swEditing_, index, buffer != nullptr ? &buffer->words : nullptr);
}

RtTerminalModel::WordState RtTerminalModel::edited(const RtWordEditor &word, bool ok)
{
    markModified();
    return WordState{word.statusWord(), word.index(), word.word().co_da, word.word().wg_pw, ok};
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::setCodData(std::uint32_t value, int index)
{
    std::optional<RtWordEditor> word = editedWord(index, false);
    if (!word || !word->valid())
        return std::nullopt;
    word->setCodData(value);
    // The word is painted by the one run of its checks: a second run would
    // print a failing word's fields again.
    return edited(*word, word->checkCodDataEdit(checker(), minPause_));
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::setWgPw(std::uint32_t value, int index)
{
    std::optional<RtWordEditor> word = editedWord(index, false);
    if (!word || !word->setWgPw(value))
        return std::nullopt;
    return edited(*word, word->checkWgPwEdit(checker(), minPause_));
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::resetWord(std::uint16_t value, int index)
{
    std::optional<RtWordEditor> word = editedWord(index, true);
    if (!word || !word->valid())
        return std::nullopt;
    // The editors show the word as stored after the reset: a field edited
    // next builds on it, not on what was shown before.
    word->reset(value, responseGap(), rt_.rt_number());
    return edited(*word, word->check(checker(), minPause_));
}

std::optional<std::uint32_t> RtTerminalModel::setStatusWordValue(std::uint16_t value)
{
    RtResponse *r = response();
    if (r == nullptr)
        return std::nullopt;
    RtResponseEditor(*r).setStatusWordValue(value);
    markModified();
    return r->statusword.co_da;
}

std::optional<bool> RtTerminalModel::wordOk(bool statusWord, int index)
{
    RtResponse *r = currentResponse();
    if (r == nullptr || (!statusWord && (index < 0 || std::size_t(index) >= r->datawords.size())))
        return std::nullopt;
    return RtWordEditor(*r, statusWord, index, nullptr).check(checker(), minPause_);
}

bool RtTerminalModel::checkCodData(bool statusWord, std::uint32_t coDa) const
{
    return statusWord ? RtWordChecker::reportStatusCodData(coDa) : RtWordChecker::reportDataCodData(coDa);
}

bool RtTerminalModel::checkWgPw(bool statusWord, std::uint32_t wgPw) const
{
    return statusWord ? checker().reportStatusWgPw(wgPw) : checker().reportDataWgPw(wgPw, minPause_);
}

void RtTerminalModel::syncShownWords()
{
    // The response is found by the current tag, the one kept up to date
    // when the terminal's address changes.
    if (buffers_.storeShown(currentResponse()))
        markModified();
}

std::optional<RtTerminalModel::WordState> RtTerminalModel::finishWordEdit(int index)
{
    RtResponse *r = showing_ ? nullptr : response();
    if (r == nullptr)
        return std::nullopt;
    // The buffer's edits are stored as they are typed (syncShownWords);
    // what is left is marked modified only when it changes the response.
    syncShownWords();
    if (index < 0 || std::size_t(index) >= r->datawords.size())
        return WordState{false, -1, 0, 0, true};
    return wordState(*r, false, index, true);
}

// ---- the terminal's settings -----------------------------------------------------------

std::uint32_t RtTerminalModel::responseGap() const
{
    return rtResponseGap(rt_);
}

std::uint32_t RtTerminalModel::minGap() const
{
    return rtGapOfPause(minPause_);
}

void RtTerminalModel::followCommon(const zor::device::CommonConfig &common)
{
    minPause_ = rtEffectiveMinPause(rt_, common);
    respTout_ = rtEffectiveResponseTimeout(rt_, common);
    emit timingChanged(minPause_, respTout_);
    std::printf("min_pqnr = %f\nresp_tout = %u\n", double(minPause_) * 0.25, unsigned(respTout_));
    markModified();
}

void RtTerminalModel::useCommonMinPause(bool on, const zor::device::CommonConfig &common)
{
    std::printf("m_min_pqnr\n");
    minPause_ = on ? std::uint32_t(common.min_pqnr) : rt_.min_pqnr;
    emit timingChanged(minPause_, respTout_);
    markModified();
}

void RtTerminalModel::useCommonTimeout(bool on, const zor::device::CommonConfig &common)
{
    std::printf("resp_tout\n");
    respTout_ = on ? std::uint32_t(common.resp_tout) : std::uint32_t(rt_.resp_tout);
    emit timingChanged(minPause_, respTout_);
    markModified();
}

bool RtTerminalModel::setPause(double microseconds)
{
    // A value that stores the pause already in force changes nothing (5.1 us
    // typed over a stored 5 us is the same 20 ticks).
    const std::uint32_t ticks = rt_response::pauseTicks(microseconds);
    if (ticks == rt_.resp_pause)
        return false;
    terminal_.setPause(ticks);
    markModified();
    emit pauseChanged(rt_.resp_pause);
    return true;
}

void RtTerminalModel::raisePauseToFloor(std::uint32_t commonMinPause)
{
    if (!terminal_.raisePauseToFloor(commonMinPause))
        return;
    markModified();
    emit pauseChanged(rt_.resp_pause);
}

void RtTerminalModel::adoptCommonTiming(const zor::device::CommonConfig &common)
{
    // The flag is cleared again once the window is built (startEditing), so
    // this alone does not count as an edit; it reaches the file with the
    // next save.
    if (terminal_.adoptCommonTiming(common))
        markModified();
}

void RtTerminalModel::startEditing()
{
    rt_.set_modified(false);
}

void RtTerminalModel::setCommonStart(bool on)
{
    rt_.common_start = on;
    markModified();
}

void RtTerminalModel::setAddress(unsigned address)
{
    const unsigned old = rt_.rt_number();
    std::printf("selected RT #%d\n", int(address));
    rt_.RT_Number = std::uint16_t(address);
    rt_response::renumber(rt_, old, address);
    if (current_ == Where::Item)
        tag_ = rt_response::retagged(tag_, address);
    rt_.notifyRtNumberChanged();
    markModified();
}

// ---- responses ---------------------------------------------------------------------

const RtResponse *RtTerminalModel::addResponse(unsigned type, unsigned tx, unsigned sa, unsigned code)
{
    const RtResponse *r = terminal_.addOfType(type, tx, sa, code, responseGap());
    if (r != nullptr)
        markModified();
    return r;
}

void RtTerminalModel::removeResponse(std::optional<RtSection> section, std::uint16_t tag)
{
    // The item's own table, by its whole tag: a subaddress response made
    // while mode commands were off shares its tag with a mode code's, and a
    // file may hold a subaddress-31 tag in the subaddress-0 set.
    if (current_ == Where::Item && section == section_ && tag == tag_)
        dropCurrent();
    if (section)
        terminal_.remove(*section, tag);
    markModified();
}

void RtTerminalModel::setSeparateSubaddress31(bool on, bool copySubaddress0)
{
    terminal_.setSeparateSubaddress31(on, copySubaddress0);
    markModified();
}
