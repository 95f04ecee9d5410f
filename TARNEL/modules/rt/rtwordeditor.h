#pragma once

#include <cstdint>
#include <vector>

class RtWordChecker;

namespace zor::device {
class RtResponse;
class wgword;
} // namespace zor::device

// The word the terminal window's shared word editors act on: the status word
// of a response, or one of its data words together with the hexadecimal
// editor's copy of the data words (bits 0-15 of each co_da).  An edit reaches
// the response and the copy at once; the window shows the result and paints
// the word as check() says.  Nothing here marks the configuration modified.
class RtWordEditor
{
public:
    // index: the data word (ignored for the status word); words: the
    // hexadecimal editor's buffer of the response, null when it has none.
    RtWordEditor(zor::device::RtResponse &response, bool statusWord, int index, std::vector<unsigned short> *words);

    bool statusWord() const { return statusWord_; }
    int index() const { return index_; }
    // Whether there is a word to edit: the status word always, a data word
    // only with a buffer that holds it as the response does.
    bool valid() const;
    zor::device::wgword &word() const;

    // Stores the coding word, and bits 0-15 of it in the buffer's copy.
    void setCodData(std::uint32_t value);
    // Stores the transmission-control word with word_pause set (the module
    // sends no word without its pause); false, with nothing stored, when a
    // data word has no buffer or no such word.  The value is printed as
    // given and as stored.
    bool setWgPw(std::uint32_t value);
    // "Сбросить": the word's defaults (rt_response::resetWordCode with
    // the terminal's gap and address) with value in bits 0-15 of a data word;
    // a status word takes its value from the address alone.
    void reset(std::uint16_t value, std::uint32_t gap, unsigned rtNumber);

    // Both checks of the word with the limits in force (minPause: the minimum
    // pause before the status word, 0.25 us ticks), a failure's fields printed.
    bool check(const RtWordChecker &checker, std::uint32_t minPause) const;
    // The checks after an edit of the coding word or of the transmission-control
    // word: the edited one first, then the other; a line says which failed or
    // that both passed.
    bool checkCodDataEdit(const RtWordChecker &checker, std::uint32_t minPause) const;
    bool checkWgPwEdit(const RtWordChecker &checker, std::uint32_t minPause) const;

private:
    bool hasDataWord() const;
    bool checkEdit(const RtWordChecker &checker, std::uint32_t minPause, bool codDataEdited) const;

    zor::device::RtResponse &response_;
    bool statusWord_;
    int index_;
    std::vector<unsigned short> *words_;
};
