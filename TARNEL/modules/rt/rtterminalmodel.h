#pragma once

#include "rt_legal.h"
#include "rtterminaleditor.h"
#include "rtwordbuffers.h"
#include "rtwordeditor.h"

#include <QObject>
#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

class RtWordChecker;

namespace zor::device {
class CommonConfig;
class RtConfig;
class RtResponse;
class wgword;
} // namespace zor::device

// One terminal as its window edits it, without the window: the response the
// window shows (its section and tag), that response's data-word buffer among
// the buffers of every response, the data-word counts its pad allows, the
// word the shared word editors act on, the timing in force, and every rule
// an edit follows.  Each edit that changes the configuration marks it
// modified here; the window only shows what it is told.  While the window
// loads a response into its editors (show()), the edits those editors echo
// back are refused.
class RtTerminalModel : public QObject
{
    Q_OBJECT
public:
    explicit RtTerminalModel(zor::device::RtConfig &rt, QObject *parent = nullptr);

    zor::device::RtConfig &config() const { return rt_; }
    RtTerminalEditor &terminal() { return terminal_; }
    // The buffers are given and freed here (addWords, forgetItem); others read them.
    const RtWordBuffers &wordBuffers() const { return buffers_; }

    // ---- the current response ----------------------------------------------
    // Where a response is looked for: no item, an item outside the sections
    // (the terminal or a section itself), or an item of a section (a
    // response or the section's add item) with its tag.
    enum class Where { None, Outside, Item };
    // Where the window's item (present or not, in a section or not) stands.
    static Where whereOf(bool item, std::optional<RtSection> section)
    {
        return !item ? Where::None : !section ? Where::Outside : Where::Item;
    }
    // The response of an item; throws rt_exception saying why there is none.
    zor::device::RtResponse &find(Where where, std::optional<RtSection> section, std::uint16_t tag) const;
    // The window's tree item, known by its address only.
    using Item = void *;
    // The window's current item, where it stands and the tag of its
    // response.  This is the one place the current response is held: the
    // shown buffer is its item's, and the window asks for the item here.
    // Another item: the words typed for the one shown so far are stored
    // first, and the editor shows none until showCurrentWords().
    void setCurrent(Item item, Where where, std::optional<RtSection> section = std::nullopt, std::uint16_t tag = 0);
    Item currentItem() const { return item_; }
    // A response item of the tree gets its buffer, holding the response's
    // words.
    void addWords(Item item, const zor::device::RtResponse &r);
    // The hexadecimal editor shows the current item's buffer, loaded with
    // the current response's words, from the first (null: it has none).
    WordBuffer *showCurrentWords();
    // The item leaves the tree: its buffer is freed, and it is no longer
    // current.
    void forgetItem(Item item);
    // The current response; null, with failed() sent, when there is none.
    zor::device::RtResponse *response();
    // Loads the current response into the window's editors (load): the
    // edits they echo meanwhile are refused, and the counts the pad allows
    // become the response's.  False, with failed() sent, without a response.
    bool show(const std::function<void(zor::device::RtResponse &)> &load);
    // Runs fill with the edits it echoes refused.
    void showWhile(const std::function<void()> &fill);
    bool showing() const { return showing_; }
    // The editors are cleared for another item: the typed words stored, the
    // buffer shown and a typed count forgotten.
    void resetEditors();

    // ---- rt_des fields -------------------------------------------------------
    // A field of the current response (rt_response's selectors); none
    // without a response or for an unknown selector (failed() sent for it).
    std::optional<int> field(int selector);
    // Writes a field of the current response, marking the configuration
    // modified when it changes; false when there is no response or the
    // selector is unknown.
    bool setField(int selector, int value);
    // A flag box edited: the field it stands for (n_swb_sav: swb_sav
    // inverted), and the rules that follow.  Clearing dbca clears
    // dbca_bcstart; wa sets brwarx with it where the broadcast variant
    // exists (receive responses), else clears it; dbca and lcmd_dw fix the
    // count (countChanged), lcmd_dw clears wa, and brwarx with it only
    // when wa was set.  fieldsChanged()
    // follows every edit of a response.
    void editFlag(int selector, bool on);
    // The count box "Как задано в КС" set or cleared: the count field, the
    // data words resized to the response's default.
    void setCountFromCommand(bool on);
    // A count typed (edited but not yet applied), and the typed count
    // applied when the edit finishes; true when it applied.
    bool typeCount(int n);
    bool applyTypedCount(int n);
    // How many data words the response of a section with the tag sends by
    // default (0 when there is none).
    int defaultWordCount(std::optional<RtSection> section, std::uint16_t tag);

    // ---- legal counts ------------------------------------------------------
    // Bit i: the count i + 1 is allowed, as the pad shows it.
    const std::bitset<32> &allowedCounts() const { return allowed_; }
    // The pad applied: the "given" set of the counts it refuses stored.
    void setAllowedCounts(const std::bitset<32> &allowed);
    // A legal-count choice made (none: no choice) with the
    // numbers typed; stored when it changes the table.  False while shown.
    bool editLegalCounts(std::optional<rt_legal::Type> choice, std::uint32_t exactly, std::uint32_t from,
                         std::uint32_t to);
    // Stores the current response's legal table and its rt_des bit 16; true
    // when the table changed.
    bool storeLegalTable(std::uint32_t type, std::uint32_t value);

    // ---- words -------------------------------------------------------------
    // The result of a word edit: which word, its control words as stored
    // and whether it passes its checks.
    struct WordState
    {
        bool statusWord = false;
        int index = 0;
        std::uint32_t coDa = 0;
        std::uint32_t wgPw = 0;
        bool ok = true;
    };
    // The shared word editors act on the status word from now on; its state
    // (null without a response, failed() sent).
    std::optional<WordState> editStatusWord();
    bool statusWordEditing() const { return swEditing_; }
    // A data word clicked: none while shown or without a response; a state
    // without a word (index -1) when the buffer has no such word.
    std::optional<WordState> clickDataWord(std::size_t n);
    // Edits of the word the editors act on (the status word, or data word
    // index); none when refused or there is no such word.
    std::optional<WordState> setCodData(std::uint32_t value, int index);
    std::optional<WordState> setWgPw(std::uint32_t value, int index);
    std::optional<WordState> resetWord(std::uint16_t value, int index);
    // The status word's value (bits 0-15) typed; its co_da as stored.
    std::optional<std::uint32_t> setStatusWordValue(std::uint16_t value);
    // The check of a word of the current response as it stands; none when
    // it has no such word.
    std::optional<bool> wordOk(bool statusWord, int index);
    // The word checks with the pause and timeout in force, a failing word's
    // fields printed.
    bool checkCodData(bool statusWord, std::uint32_t coDa) const;
    bool checkWgPw(bool statusWord, std::uint32_t wgPw) const;
    // Copies the digits typed into the shown buffer into its response.
    void syncShownWords();
    // An edit of the shown buffer finished: its words stored; the state of
    // word index (index -1 when there is none), none while shown.
    std::optional<WordState> finishWordEdit(int index);

    // ---- the terminal's settings ----------------------------------------------
    std::uint32_t minPause() const { return minPause_; }
    std::uint32_t responseTimeout() const { return respTout_; }
    // The gap before a status word (ticks) of the terminal's pause.
    std::uint32_t responseGap() const;
    // The smallest status-word gap the minimum pause in force allows.
    std::uint32_t minGap() const;
    // The common settings changed (or were read first): the timing in force
    // follows them, and the terminal counts as modified.
    void followCommon(const zor::device::CommonConfig &common);
    // Every terminal works with the common minimum pause and response
    // timeout: a terminal set to its own takes the common values over.
    void adoptCommonTiming(const zor::device::CommonConfig &common);
    // The window is built: what it did so far is no edit of the operator's.
    void startEditing();
    // The common-setting switches of the minimum pause and the timeout.
    void useCommonMinPause(bool on, const zor::device::CommonConfig &common);
    void useCommonTimeout(bool on, const zor::device::CommonConfig &common);
    // The pause before the status word as typed (us); false when it stores
    // the pause in force already.
    bool setPause(double microseconds);
    void raisePauseToFloor(std::uint32_t commonMinPause);
    void setCommonStart(bool on);
    void setAddress(unsigned address);

    // ---- responses -----------------------------------------------------------
    const zor::device::RtResponse *addResponse(unsigned type, unsigned tx, unsigned sa, unsigned code);
    void removeResponse(std::optional<RtSection> section, std::uint16_t tag);
    void setSeparateSubaddress31(bool on, bool copySubaddress0);
    void markModified();

signals:
    // An edit could not be made: the text for the "Error" box.
    void failed(const QString &message);
    // Fields of the current response were edited, by the operator or a rule.
    void fieldsChanged();
    // The count editor: the count shown, whether it comes from the command
    // word, whether that box is locked.
    void countChanged(int count, bool fromCommand, bool locked);
    // The buffer the hexadecimal editor shows from now on (null: none).
    // Before its words are freed, loaded or resized (they may move) none is
    // announced first; fromHead: the editors start again at its first word.
    void wordsShown(WordBuffer *buffer, bool fromHead);
    void timingChanged(std::uint32_t minPause, std::uint32_t responseTimeout);
    void pauseChanged(std::uint32_t ticks);

private:
    // The response whose field is read, or written (the value printed
    // before the response is looked up).
    zor::device::RtResponse *fieldResponse(int selector, std::optional<int> written);
    RtWordChecker checker() const;
    std::optional<WordState> wordState(zor::device::RtResponse &r, bool statusWord, int index, bool ok);
    // The word the shared editors act on (none while shown, unless
    // evenWhileShown, or without a response), and the state of one edited,
    // the configuration marked modified.
    std::optional<RtWordEditor> editedWord(int index, bool evenWhileShown);
    WordState edited(const RtWordEditor &word, bool ok);
    void resizeShown(zor::device::RtResponse &r, int n, bool fromHead);
    // The editor lets go of the shown buffer, which is no longer shown.
    void hideWords();
    // The current response without a word of failure; null when there is none.
    zor::device::RtResponse *currentResponse() const;
    void dropCurrent();
    void followCountLock(bool on, bool clearWa);

    zor::device::RtConfig &rt_;
    RtTerminalEditor terminal_;
    RtWordBuffers buffers_;
    Item item_ = nullptr;
    Where current_ = Where::None;
    std::optional<RtSection> section_;
    std::uint16_t tag_ = 0;
    bool showing_ = false;
    bool swEditing_ = false;
    bool countEdited_ = false;
    std::uint32_t legalSet_ = 0;
    std::bitset<32> allowed_;
    std::uint32_t minPause_ = 0;
    std::uint32_t respTout_ = 0;
};
