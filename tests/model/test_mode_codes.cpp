// The mode-code table: look-ups, directions and the names as the operator
// reads them (Russian names are Windows-1251 bytes).
#include <gtest/gtest.h>

#include <QString>
#include <QTextCodec>

#include <cstring>
#include <iterator>
#include <set>
#include <thread>

#include "mode_codes.h"

using namespace gost;

namespace {

// One row as the table should hold it. A null short name is itself expected, and code 19 has an
// empty English name, not a null one.
struct Expect
{
    unsigned code, tr, data_word, broadcast;
    const char *name_ru;       // UTF-8
    const char *short_name_ru; // UTF-8 or null
    const char *name_en;
};

// Rows are compared by position, so they must keep the table's order. Position and code part after
// 8: code 16 is at 9, code 21 at 14. Latin and Cyrillic look-alikes in the names are different
// characters to the comparison, so do not retype them.
const Expect EXPECTED[] = {
    {0, 1, 0, 0, u8"Принять управление интерфейсом", u8"Принять управ.интерфейсом", "Dynamic Bus Control"},
    {1, 1, 0, 1, u8"Синхронизация", nullptr, "Synchronize"},
    {2, 1, 0, 0, u8"Передать ОC", nullptr, "Transmit Status"},
    {3, 1, 0, 1, u8"Начать самоконтроль ОУ", nullptr, "Initiate Self Test"},
    {4, 1, 0, 1, u8"Блокировать передатчик", nullptr, "Transmitter Shutdown"},
    {5, 1, 0, 1, u8"Разблокировать передатчик", nullptr, "Override Transmitter Shutdown"},
    {6, 1, 0, 1, u8"Блокировать признак неисправности ОУ", u8"Блокир.призн.неисправн.ОУ", "Inhibit Terminal Flag Bit"},
    {7, 1, 0, 1, u8"Разблокировать признак неисправности ОУ", u8"Разблок.признак неиспр.ОУ",
     "Override Inhibit Terminal Flag Bit"},
    {8, 1, 0, 1, u8"Установить ОУ в исходное состояние", u8"Уст.ОУ в исходн.состояние", "Reset Remote Terminal"},
    {16, 1, 1, 0, u8"Передать векторное слово", nullptr, "Transmit Vector Word"},
    {17, 0, 1, 1, u8"Синхронизация (с СД)", nullptr, "Synchronize (DW)"},
    {18, 1, 1, 0, u8"Передать последнюю команду", u8"Передать последн.команду", "Transmit Last Command"},
    {19, 1, 1, 0, u8"Передать слово ВСК ОУ", nullptr, ""},
    {20, 0, 1, 1, u8"Блокировать i-й передатчик", u8"Блокировать i-й передатчик", "Selected Transmitter Shutdown"},
    {21, 0, 1, 1, u8"Разблокировать i-й передатчик", u8"Разблокир. i-й передатчик",
     "Override Selected Transmitter Shutdown"},
};

// Gives an empty string when Qt has no such codec, which would make names fail to match for the
// wrong reason; the first test asserts that the codec exists.
QString fromCp1251(const char *text)
{
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    return codec ? codec->toUnicode(text) : QString();
}

} // namespace

TEST(ModeCodes, TableRowsInOrder)
{
    ASSERT_NE(QTextCodec::codecForName("Windows-1251"), nullptr);
    // Has to stop the test on failure, since the loop indexes both arrays by the same number.
    ASSERT_EQ(kModeCodeCount, std::size(EXPECTED));
    for (std::size_t i = 0; i < kModeCodeCount; ++i) {
        const Expect &e = EXPECTED[i];
        const ModeCodeInfo &m = mode_code_table[i];
        SCOPED_TRACE(e.code);
        EXPECT_EQ(m.code, e.code);
        EXPECT_EQ(m.tr, e.tr);
        EXPECT_EQ(m.data_word, e.data_word);
        EXPECT_EQ(m.broadcast, e.broadcast);
        ASSERT_NE(m.name_ru, nullptr);
        EXPECT_EQ(fromCp1251(m.name_ru), QString::fromUtf8(e.name_ru));
        // Presence matters apart from the text: code 20 has a short name equal to its full one and
        // must not be null, while code 1 must be null.
        if (e.short_name_ru) {
            ASSERT_NE(m.short_name_ru, nullptr);
            EXPECT_EQ(fromCp1251(m.short_name_ru), QString::fromUtf8(e.short_name_ru));
        } else {
            EXPECT_EQ(m.short_name_ru, nullptr);
        }
        ASSERT_NE(m.name_en, nullptr);
        EXPECT_STREQ(m.name_en, e.name_en);
    }
}

TEST(ModeCodes, LatinLettersInRussianNames)
{
    // "Передать ОC" ends in a Latin C; codes 20 and 21 have a Latin i.
    const char *transmit_status = find_mode_code(2)->name_ru;
    // In Windows-1251 Latin letters keep their ASCII bytes and Cyrillic ones lie above 0x7F, so
    // comparing single bytes tells the look-alikes apart.
    EXPECT_EQ(transmit_status[std::strlen(transmit_status) - 1], 'C');
    EXPECT_NE(std::strchr(find_mode_code(20)->name_ru, 'i'), nullptr);
    EXPECT_NE(std::strchr(find_mode_code(21)->name_ru, 'i'), nullptr);
    EXPECT_NE(std::strchr(find_mode_code(21)->short_name_ru, 'i'), nullptr);
}

TEST(ModeCodes, EnglishNameOfCode19IsEmptyNotNull)
{
    const ModeCodeInfo *m = find_mode_code(19);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->name_en, nullptr);
    EXPECT_STREQ(m->name_en, "");
}

TEST(ModeCodes, FindDefinedAndReservedCodes)
{
    const std::set<unsigned> defined = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 21};
    // Every value of a byte is tried, so the gaps 9 to 15 and 22 to 31 are covered along with all
    // that no five-bit field could hold.
    for (unsigned code = 0; code < 256; ++code) {
        const ModeCodeInfo *m = find_mode_code(code);
        if (defined.count(code)) {
            ASSERT_NE(m, nullptr) << code;
            EXPECT_EQ(m->code, code);
            // The result must be a row of the table itself, not a copy, so callers may compare
            // such pointers.
            EXPECT_GE(m, &mode_code_table[0]);
            EXPECT_LT(m, &mode_code_table[0] + kModeCodeCount);
        } else {
            EXPECT_EQ(m, nullptr) << code;
        }
    }
}

TEST(ModeCodes, OnlyTheLowByteCounts)
{
    struct Row
    {
        unsigned argument;
        int code; // -1: none
    };
    // The argument is cut to eight bits, not five: 0x120 leaves 0x20, which has no row, while a
    // cut to five bits would leave 0 and find the first one. 0x12345610 leaves 0x10, code 16.
    const Row rows[] = {
        {0x111, 17}, {0x100, 0}, {0xFF15, 21}, {0x12345610, 16}, {0x109, -1}, {0x1FF, -1}, {0x120, -1},
    };
    for (const Row &r : rows) {
        const ModeCodeInfo *m = find_mode_code(r.argument);
        if (r.code < 0) {
            EXPECT_EQ(m, nullptr) << std::hex << r.argument;
        } else {
            ASSERT_NE(m, nullptr) << std::hex << r.argument;
            EXPECT_EQ(int(m->code), r.code);
        }
    }
}

TEST(ModeCodes, Direction)
{
    // Only 17, 20 and 21 carry a data word to the terminal.
    for (const ModeCodeInfo &m : mode_code_table) {
        // Spelled out by code instead of taken from tr, so that the method and the field are each
        // checked against the same independent answer.
        const bool receiving = m.code == 17 || m.code == 20 || m.code == 21;
        EXPECT_EQ(m.receives_data(), receiving) << int(m.code);
        EXPECT_EQ(m.tr == 0, receiving) << int(m.code);
        // Bit 4 of the mode code marks the commands with a data word.
        EXPECT_EQ(m.data_word != 0, (m.code & 0x10) != 0) << int(m.code);
    }
}

TEST(ModeCodes, NameArray)
{
    const char *const *names = mode_code_names();
    ASSERT_NE(names, nullptr);
    // Compares pointers, not texts: the array has to share the table's strings. Its index is the
    // row and not the mode code, so names[10] further down is code 17.
    for (std::size_t i = 0; i < kModeCodeCount; ++i)
        EXPECT_EQ(names[i], mode_code_table[i].name_ru) << i;
    // A second call must hand back the same array, so a caller may keep the pointer.
    EXPECT_EQ(mode_code_names(), names);
    EXPECT_EQ(fromCp1251(names[10]), QString::fromUtf8(u8"Синхронизация (с СД)"));
}

TEST(ModeCodes, NameArrayFromTwoThreads)
{
    // Each thread writes its own element, and both are joined before the reading, so the test adds
    // no race of its own.
    const char *const *seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = mode_code_names(); });
    std::thread b([&] { seen[1] = mode_code_names(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    // The last row, code 21: an array handed out before it was filled to the end would show here.
    EXPECT_EQ(seen[0][14], mode_code_table[14].name_ru);
}
