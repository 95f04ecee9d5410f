// The command word: packing its fields and reading them back.
#include <gtest/gtest.h>

#include "command_word.h"

using gost::CommandWord;

TEST(CommandWord, MakeCommandWordTable)
{
    struct Row
    {
        unsigned address, transmit, subaddress, count;
        std::uint16_t word;
    };
    // The fields are shifted into place and joined. For address 5, transmit 1, subaddress 30 and
    // count 31: 0x2800 + 0x400 + 0x3C0 + 0x1F = 0x2FDF.
    const Row rows[] = {
        {0, 0, 0, 0, 0x0000},
        {31, 1, 0, 2, 0xFC02},
        {1, 0, 1, 1, 0x0821},
        {5, 1, 30, 31, 0x2FDF},
        // the address is shifted and cut to 16 bits
        {32, 0, 0, 0, 0x0000},
        {33, 0, 0, 0, 0x0800},
        {0xFFFF, 0, 0, 0, 0xF800},
        // only the low byte of the transmit flag counts
        {0, 0x100, 0, 0, 0x0000},
        {0, 0x101, 0, 0, 0x0400},
        {0, 2, 0, 0, 0x0400},
        {0, 0x80, 0, 0, 0x0400},
        // subaddress and count keep their low five bits
        {0, 0, 32, 0, 0x0000},
        {0, 0, 33, 0, 0x0020},
        {0, 0, 0, 32, 0x0000},
        {0, 0, 0, 0x45, 0x0005},
    };
    for (const Row &r : rows) {
        // The arguments are plain unsigned, so the unqualified name is not looked up through them:
        // it must be visible at global scope, and has to agree with the one in gost.
        EXPECT_EQ(make_command_word(r.address, r.transmit, r.subaddress, r.count), r.word)
            << r.address << " " << r.transmit << " " << r.subaddress << " " << r.count;
        EXPECT_EQ(gost::make_command_word(r.address, r.transmit, r.subaddress, r.count), r.word);
    }
}

TEST(CommandWord, BuiltFromFields)
{
    // Address 31 makes the word a broadcast and subaddress 0 makes it a mode command, so the low
    // five bits are read as mode code 2.
    const CommandWord cw(31, true, 0, 2);
    EXPECT_EQ(cw.word() >> 11, 31);
    EXPECT_NE(cw.word() & 0x400, 0);
    EXPECT_EQ((cw.word() >> 5) & 31, 0);
    EXPECT_EQ(cw.word() & 31, 2);

    EXPECT_EQ(cw.address(), 31u);
    EXPECT_TRUE(cw.transmit());
    EXPECT_EQ(cw.subaddress(), 0u);
    EXPECT_EQ(cw.mode_code(), 2u);
    EXPECT_TRUE(cw.is_mode_command());
    EXPECT_TRUE(cw.is_broadcast());
    EXPECT_FALSE(cw.mode_has_data_word());

    EXPECT_EQ(CommandWord(3, false, 7, 9).word(), make_command_word(3, 0, 7, 9));
}

TEST(CommandWord, RawWordKeptUnchanged)
{
    // A 16-bit counter would wrap and never pass 0xFFFF, hence unsigned. The step 13 is odd, so
    // every value of the low five bits still turns up.
    for (unsigned w = 0; w <= 0xFFFF; w += 13) {
        const CommandWord cw(static_cast<std::uint16_t>(w));
        ASSERT_EQ(cw.word(), w);
        // Taking the fields apart and packing them again gives the word back.
        ASSERT_EQ(CommandWord(cw.address(), cw.transmit(), cw.subaddress(), cw.count_field()), cw);
    }
}

TEST(CommandWord, WordCount)
{
    struct Row
    {
        std::uint16_t word;
        unsigned count;
    };
    // A count field of 0 stands for 32 words. In 0xFFE0 the other fields are all ones and must not
    // leak into the count.
    const Row rows[] = {{0x0820, 32}, {0x0821, 1}, {0x083F, 31}, {0xFFE0, 32}, {0x0010, 16}};
    for (const Row &r : rows)
        EXPECT_EQ(CommandWord(r.word).word_count(), r.count) << std::hex << r.word;
}

TEST(CommandWord, ModeCommandMarkers)
{
    EXPECT_TRUE(CommandWord(1, false, 0, 17).is_mode_command());
    EXPECT_TRUE(CommandWord(1, false, 31, 17).is_mode_command());
    EXPECT_FALSE(CommandWord(1, false, 1, 17).is_mode_command());
    EXPECT_FALSE(CommandWord(1, false, 30, 17).is_mode_command());
    // Bit 4 of the mode code tells whether a data word goes with it: 17 has it set, 15 has not.
    EXPECT_TRUE(CommandWord(1, false, 0, 17).mode_has_data_word());
    EXPECT_FALSE(CommandWord(1, false, 0, 15).mode_has_data_word());
    EXPECT_FALSE(CommandWord(30, false, 0, 1).is_broadcast());
}
