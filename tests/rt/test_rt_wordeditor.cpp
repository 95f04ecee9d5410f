// The word the terminal window's shared word editors act on, without a
// window: which words can be edited, what an edit stores in the response and
// in the hexadecimal editor's copy, "Сбросить" and the checks.
#include "rt_config.h"
#include "rtwordchecker.h"
#include "rtwordeditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

using zor::device::RtResponse;

namespace {

// A response with three data words; its copy as the hexadecimal editor holds it.
RtResponse threeWords()
{
    // The status word is bit 16 plus 5 << 11, giving 0x12800, with a gap of 12 (0x000C) and the
    // pause bit. The data words carry the plain 0x21. The tests below compare against these values
    // to see that other words were left alone.
    RtResponse r;
    r.statusword.co_da = 0x12800;
    r.statusword.wg_pw = 0x000C0001;
    for (std::uint32_t v : {0x1111u, 0x2222u, 0x3333u}) {
        r.datawords.emplace_back();
        r.datawords.back().co_da = v;
        r.datawords.back().wg_pw = 0x21;
    }
    return r;
}

// Two separate answers: valid covers both the response and the copy, while wgPwStored says whether
// the transmission-control word alone may be written. They differ in the row with the short
// buffer.
struct TargetCase
{
    const char *name;
    bool statusWord;
    int index;
    int bufferWords; // -1: no buffer
    bool valid;
    bool wgPwStored;
};

void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.name;
}

class WordTarget : public ::testing::TestWithParam<TargetCase>
{};

TEST_P(WordTarget, EditableWhereResponseAndBufferHoldTheWord)
{
    const TargetCase &c = GetParam();
    RtResponse r = threeWords();
    // The -1 that stands for no buffer must not be converted to a size, where it would become a
    // huge number; it gives an empty vector that is then not passed on.
    std::vector<unsigned short> words(c.bufferWords > 0 ? std::size_t(c.bufferWords) : 0u, 0);
    RtWordEditor editor(r, c.statusWord, c.index, c.bufferWords >= 0 ? &words : nullptr);
    EXPECT_EQ(editor.valid(), c.valid);
    EXPECT_EQ(editor.setWgPw(0x40), c.wgPwStored);
    // A refused edit must leave the status word and each data word as they were, not merely return
    // false.
    if (!c.wgPwStored) {
        EXPECT_EQ(r.statusword.wg_pw, 0x000C0001u);
        for (const auto &w : r.datawords)
            EXPECT_EQ(w.wg_pw, 0x21u);
    }
}

// Index 3 is one past the three words and is refused. With index 2 and a two-word buffer the
// response still has the word, so its control word is stored although the word is not valid for
// editing. Without any buffer a data word is refused altogether, whereas the status word needs
// none.
INSTANTIATE_TEST_SUITE_P(Words, WordTarget,
                         ::testing::Values(TargetCase{"StatusWordWithoutBuffer", true, -1, -1, true, true},
                                           TargetCase{"FirstDataWord", false, 0, 3, true, true},
                                           TargetCase{"LastDataWord", false, 2, 3, true, true},
                                           TargetCase{"NoWordClicked", false, -1, 3, false, false},
                                           TargetCase{"PastTheWords", false, 3, 3, false, false},
                                           TargetCase{"DataWordWithoutBuffer", false, 0, -1, false, false},
                                           // The transmission-control word needs no copy in the buffer.
                                           TargetCase{"BufferShorterThanResponse", false, 2, 2, false, true}));

TEST(WordEditor, CodingWordOfDataWordReachesTheCopy)
{
    RtResponse r = threeWords();
    std::vector<unsigned short> words{0x1111, 0x2222, 0x3333};
    RtWordEditor editor(r, false, 1, &words);
    // The response takes all 32 bits, bit 16 included, while the copy has 16-bit words and gets
    // only 0xABCD. The neighbouring words and the status word must not move.
    editor.setCodData(0x1ABCD);
    EXPECT_EQ(r.datawords[1].co_da, 0x1ABCDu);
    EXPECT_EQ(words, (std::vector<unsigned short>{0x1111, 0xABCD, 0x3333}));
    EXPECT_EQ(r.statusword.co_da, 0x12800u);
}

TEST(WordEditor, CodingWordOfStatusWordLeavesTheCopy)
{
    RtResponse r = threeWords();
    std::vector<unsigned short> words{0x1111, 0x2222, 0x3333};
    // Index 1 would be a good data word, so this shows that the status flag decides and the index
    // is then ignored.
    RtWordEditor editor(r, true, 1, &words);
    editor.setCodData(0x12C05);
    EXPECT_EQ(r.statusword.co_da, 0x12C05u);
    EXPECT_EQ(words, (std::vector<unsigned short>{0x1111, 0x2222, 0x3333}));
    EXPECT_EQ(r.datawords[1].co_da, 0x2222u);
}

struct WgPwCase
{
    const char *name;
    std::uint32_t typed;
    std::uint32_t stored;
};

void PrintTo(const WgPwCase &c, std::ostream *os)
{
    *os << c.name;
}

class WgPwStored : public ::testing::TestWithParam<WgPwCase>
{};

// Bit 0 is added to whatever was typed: 0x00300012 becomes 0x00300013, and 0 becomes 1. No edit
// made this way can store a word without its pause.
TEST_P(WgPwStored, AlwaysWithWordPause)
{
    RtResponse r = threeWords();
    std::vector<unsigned short> words{0x1111, 0x2222, 0x3333};
    // A data word needs its buffer even for this edit, while the status word below is edited with
    // none.
    ASSERT_TRUE(RtWordEditor(r, false, 2, &words).setWgPw(GetParam().typed));
    EXPECT_EQ(r.datawords[2].wg_pw, GetParam().stored);
    ASSERT_TRUE(RtWordEditor(r, true, 0, nullptr).setWgPw(GetParam().typed));
    EXPECT_EQ(r.statusword.wg_pw, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Words, WgPwStored,
                         ::testing::Values(WgPwCase{"PauseMissing", 0x20, 0x21}, WgPwCase{"PauseKept", 0x21, 0x21},
                                           WgPwCase{"Zero", 0x0, 0x1},
                                           WgPwCase{"GapAndCounts", 0x00300012, 0x00300013}));

// The first three values after the kind are what reset is given: the value shown, the gap and the
// terminal's address. The rest is what must be left behind.
struct ResetCase
{
    const char *name;
    bool statusWord;
    std::uint16_t value;
    std::uint32_t gap;
    unsigned rt;
    std::uint32_t coDa;
    std::uint32_t wgPw;
    unsigned short copy; // the buffer's word 1 after the reset
};

void PrintTo(const ResetCase &c, std::ostream *os)
{
    *os << c.name;
}

class WordReset : public ::testing::TestWithParam<ResetCase>
{};

TEST_P(WordReset, DefaultsOfTheWordsKind)
{
    const ResetCase &c = GetParam();
    RtResponse r = threeWords();
    // Both words start with all bits set, so any bit that reset fails to clear shows up in the
    // comparison.
    r.statusword.co_da = 0xFFFFFFFF;
    r.statusword.wg_pw = 0xFFFFFFFF;
    r.datawords[1].co_da = 0xFFFFFFFF;
    r.datawords[1].wg_pw = 0xFFFFFFFF;
    std::vector<unsigned short> words{0x1111, 0x2222, 0x3333};
    RtWordEditor editor(r, c.statusWord, 1, &words);
    editor.reset(c.value, c.gap, c.rt);
    // Read through word(), which picks the status word or data word 1 according to the flag, so
    // one set of checks serves both kinds.
    EXPECT_EQ(editor.word().co_da, c.coDa);
    EXPECT_EQ(editor.word().wg_pw, c.wgPw);
    EXPECT_EQ(words[1], c.copy);
}

// For terminal 5 the coding word is 0x10000 + (5 << 11) = 0x12800 and gap 12 gives 12 << 16 | 1 =
// 0x000C0001; for terminal 31 it is 0x10000 + 0xF800 = 0x1F800. The typed 0xBEEF reaches neither
// the status word nor the copy, but a data word takes it in both places.
INSTANTIATE_TEST_SUITE_P(Words, WordReset,
                         ::testing::Values(
                             // The status word's value comes from the address alone, its gap from the terminal.
                             ResetCase{"StatusWordOfTerminal5", true, 0xBEEF, 12, 5, 0x12800, 0x000C0001, 0x2222},
                             ResetCase{"StatusWordOfTerminal31NoGap", true, 0x0001, 0, 31, 0x1F800, 0x00000001, 0x2222},
                             // A data word keeps the value shown, counts from the segment's start, no gap.
                             ResetCase{"DataWord", false, 0xBEEF, 12, 5, 0x0BEEF, 0x00000021, 0xBEEF},
                             ResetCase{"DataWordZero", false, 0x0000, 40, 9, 0x00000, 0x00000021, 0x0000}));

// Although the edit of the coding word has its own column, it agrees with the full check in each
// row here.
struct CheckCase
{
    const char *name;
    bool statusWord;
    std::uint32_t coDa;
    std::uint32_t wgPw;
    bool passes;
    bool codDataEditPasses;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class WordCheck : public ::testing::TestWithParam<CheckCase>
{};

// Minimum gap 12 ticks, timeout 14 us: status-word gaps 12 to 56 pass.
TEST_P(WordCheck, AsTheWordsKindRequires)
{
    const CheckCase &c = GetParam();
    RtResponse r = threeWords();
    std::vector<unsigned short> words{0x1111, 0x2222, 0x3333};
    RtWordEditor editor(r, c.statusWord, 0, &words);
    // The fields are written directly, because setWgPw would add the pause bit and the row with
    // 0x20 could not be tested.
    editor.word().co_da = c.coDa;
    editor.word().wg_pw = c.wgPw;
    const RtWordChecker checker(12, 14);
    EXPECT_EQ(editor.check(checker, 20), c.passes);
    // Either edit is judged on the whole word: a good 0x12800 is still refused when the gap is 11,
    // and a good control word is refused when bit 16 is wrong.
    EXPECT_EQ(editor.checkCodDataEdit(checker, 20), c.codDataEditPasses);
    EXPECT_EQ(editor.checkWgPwEdit(checker, 20), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Words, WordCheck,
                         ::testing::Values(CheckCase{"StatusGood", true, 0x12800, 0x000C0001, true, true},
                                           CheckCase{"StatusGapBelowMinimum", true, 0x12800, 0x000B0001, false, false},
                                           CheckCase{"StatusGapAboveFourTimeouts", true, 0x12800, 0x00390001, false,
                                                     false},
                                           CheckCase{"StatusWithoutCdBit", true, 0x02800, 0x000C0001, false, false},
                                           CheckCase{"DataGood", false, 0x0BEEF, 0x21, true, true},
                                           CheckCase{"DataWithCdBit", false, 0x1BEEF, 0x21, false, false},
                                           CheckCase{"DataWithGap", false, 0x0BEEF, 0x00010021, false, false},
                                           CheckCase{"DataWithoutPause", false, 0x0BEEF, 0x20, false, false}));

} // namespace
