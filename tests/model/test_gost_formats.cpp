// Message formats: their properties, class <-> format conversions and the
// format recognised from a command's fields.
#include <gtest/gtest.h>

#include "gost_formats.h"

using namespace gost;

namespace {

// One format's expected properties, held as plain numbers so that a renumbered enumerator shows up
// as a failure.
struct FormatExpect
{
    int format;
    // 0 belongs to format 0 alone; 4 is TC_MODE, shared by formats 4, 5, 6, 9 and 10.
    int transfer;
    bool broadcast;
    bool mode_data;
    // True also where the terminal sends no data, as in formats 1 and 4. Formats 6 and 10, whose
    // mode data word comes from the controller, are the ones with false.
    bool rt_sends;
    // Format 0 counts one part, which the HasPart test shows to be part 0; the other formats
    // number theirs from 1.
    int parts;
    int sender; // 0 none, 1 controller, 2 terminal
    int kind;   // -1 invalid, 0 none, 1 one word, 2 from the count
    // False for formats 4 and 9, whose kind is 0. Format 0 has true although its kind is -1, so
    // this flag does not mean that a count is defined.
    bool data_words;
};

// The properties of every format as the bus defines them.
const FormatExpect FORMAT_TABLE[] = {
    {0, 0, false, false, true, 1, 0, -1, true}, {1, 1, false, false, true, 2, 1, 2, true},
    {2, 2, false, false, true, 2, 2, 2, true},  {3, 3, false, false, true, 3, 2, 2, true},
    {4, 4, false, false, true, 2, 0, 0, false}, {5, 4, false, true, true, 2, 2, 1, true},
    {6, 4, false, true, false, 2, 1, 1, true},  {7, 1, true, false, true, 1, 1, 2, true},
    {8, 3, true, false, true, 2, 2, 2, true},   {9, 4, true, false, true, 1, 0, 0, false},
    {10, 4, true, true, false, 1, 1, 1, true},
};

} // namespace

TEST(GostFormats, PropertiesOfEveryFormat)
{
    for (const FormatExpect &e : FORMAT_TABLE) {
        SCOPED_TRACE(e.format);
        const MessageClass c = message_class(e.format);
        EXPECT_EQ(c.transfer, e.transfer);
        EXPECT_EQ(c.broadcast, e.broadcast);
        EXPECT_EQ(c.mode_data, e.mode_data);
        EXPECT_EQ(c.rt_sends, e.rt_sends);
        EXPECT_EQ(part_count(e.format), e.parts);
        EXPECT_EQ(data_sender(e.format), e.sender);
        EXPECT_EQ(data_kind(e.format), e.kind);
        EXPECT_EQ(has_data_words(e.format), e.data_words);
        // Format 0 has a row of properties and yet is not valid, so a caller cannot take a known
        // class for a valid format.
        EXPECT_EQ(is_valid_format(e.format), e.format != 0);
    }
}

TEST(GostFormats, NumbersOutsideTheTableHaveNoProperties)
{
    // Both ends are tried: a check against the upper end alone would let the negative numbers
    // through.
    for (int f : {11, 12, 255, -1, -100}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(message_class(f), MessageClass{});
        // Pins the default itself. The comparison above would still pass if the default of
        // rt_sends changed, since both sides would change together.
        EXPECT_EQ(message_class(f).rt_sends, true);
        // 0 parts here against 1 for format 0: a number outside the table is not treated as format
        // 0.
        EXPECT_EQ(part_count(f), 0);
        EXPECT_EQ(data_sender(f), 0);
        EXPECT_EQ(data_kind(f), -1);
        EXPECT_FALSE(has_data_words(f));
        EXPECT_FALSE(is_valid_format(f));
        for (int part = -1; part <= 4; ++part)
            EXPECT_FALSE(has_part(f, part)) << "part " << part;
    }
}

TEST(GostFormats, FormatClassRoundTrip)
{
    // 0 and 11 are taken in to show that the way back ends at 0 for the class of format 0 and for
    // the default class alike.
    for (int f = 0; f <= 11; ++f) {
        const int expected = (f >= 1 && f <= 10) ? f : 0;
        EXPECT_EQ(int(message_format(message_class(f))), expected) << "format " << f;
    }
}

// Every combination of class fields: the format is the one whose class it is,
// or 0 when no format has that class.
TEST(GostFormats, MessageFormatOfEveryClass)
{
    // Counts the classes that lead to a format, not the formats: format 1 alone adds four, one for
    // each setting of the mode flags. Of the 7 * 8 = 56 classes tried, 25 lead to one.
    int formats_found = 0;
    for (int transfer = -1; transfer <= 5; ++transfer)
        for (int b = 0; b < 2; ++b)
            for (int md = 0; md < 2; ++md)
                for (int sends = 0; sends < 2; ++sends) {
                    MessageClass c;
                    c.set(transfer, b, md, sends);
                    int expected = 0;
                    for (const FormatExpect &e : FORMAT_TABLE) {
                        // No match is already expressed by expected being 0.
                        if (e.format == 0)
                            continue;
                        // Outside mode commands the data-word flags do not
                        // select the format.
                        const bool mode = e.transfer == TC_MODE;
                        // No two rows can match the same class, so the order of the table does not
                        // matter and expected is set at most once. For example, transfer 4 without
                        // broadcast fits rows 4, 5 and 6 until the two mode flags choose between
                        // them.
                        if (e.transfer == transfer && e.broadcast == bool(b)
                            && (!mode || (e.mode_data == bool(md) && e.rt_sends == bool(sends))))
                            expected = e.format;
                    }
                    if (expected != 0)
                        ++formats_found;
                    EXPECT_EQ(int(message_format(c)), expected) << "transfer " << transfer << " broadcast " << b
                                                                << " mode data " << md << " terminal sends " << sends;
                }
    // Classes 1..3 ignore the two mode flags (4 combinations each); the four
    // mode-command formats without broadcast and two with broadcast are exact.
    EXPECT_EQ(formats_found, 5 * 4 + 5);
}

TEST(GostFormats, SpecificClassesWithoutFormat)
{
    MessageClass c;
    c.set(TC_RT_BC, true, false, true);
    EXPECT_EQ(message_format(c), MF_NONE); // a terminal cannot answer a broadcast
    c.set(TC_MODE, true, true, true);
    EXPECT_EQ(message_format(c), MF_NONE); // broadcast mode data word from a terminal
    // Without a data word nobody sends one, but the class must still say that the terminal does:
    // format 4 has rt_sends true, and the flag is compared for mode commands.
    c.set(TC_MODE, false, false, false);
    EXPECT_EQ(message_format(c), MF_NONE);
    // Differs from the broadcast mode class above in the sender alone, which is enough to turn no
    // format into format 10.
    c.set(TC_MODE, true, true, false);
    EXPECT_EQ(message_format(c), MF_BRCST_MODE_DATA);
}

TEST(GostFormats, FormatFromFieldsTruthTable)
{
    struct Row
    {
        bool tx, brcst, mode, mode_data, second;
        int format;
    };
    // All 32 combinations of the five flags, so a changed rule shows up whichever flags it
    // touches. For transfers a second command word outweighs tx: the format is 3, or 8 with
    // broadcast, whichever way tx stands. Without it, tx together with broadcast gives 0.
    const Row rows[] = {
        // transfers: mode data word does not matter
        {false, false, false, false, false, 1},
        {false, false, false, false, true, 3},
        {false, true, false, false, false, 7},
        {false, true, false, false, true, 8},
        {true, false, false, false, false, 2},
        {true, false, false, false, true, 3},
        {true, true, false, false, false, 0},
        {true, true, false, false, true, 8},
        {false, false, false, true, false, 1},
        {false, false, false, true, true, 3},
        {false, true, false, true, false, 7},
        {false, true, false, true, true, 8},
        {true, false, false, true, false, 2},
        {true, false, false, true, true, 3},
        {true, true, false, true, false, 0},
        {true, true, false, true, true, 8},
        // mode commands without a second command word
        {false, false, true, false, false, 0},
        {false, false, true, true, false, 6},
        {false, true, true, false, false, 0},
        {false, true, true, true, false, 10},
        {true, false, true, false, false, 4},
        {true, false, true, true, false, 5},
        {true, true, true, false, false, 9},
        {true, true, true, true, false, 0},
        // a mode command never has a second command word
        {false, false, true, false, true, 0},
        {false, false, true, true, true, 0},
        {false, true, true, false, true, 0},
        {false, true, true, true, true, 0},
        {true, false, true, false, true, 0},
        {true, false, true, true, true, 0},
        {true, true, true, false, true, 0},
        {true, true, true, true, true, 0},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(int(format_from_fields(r.tx, r.brcst, r.mode, r.mode_data, r.second)), r.format)
            << "tx " << r.tx << " broadcast " << r.brcst << " mode " << r.mode << " mode data " << r.mode_data
            << " second " << r.second;
    }
}

// A recognised format has the command fields it was recognised from.
TEST(GostFormats, FormatFromFieldsAgreesWithClasses)
{
    for (int bits = 0; bits < 32; ++bits) {
        // The five flags are the bits of one number, tx the highest. So 20 = 16 + 4 is a transmit
        // mode command, format 4, and 22 adds the data word, format 5. Turning each masked value
        // into bool makes it comparable with the class fields.
        const bool tx = bits & 16, brcst = bits & 8, mode = bits & 4, md = bits & 2, second = bits & 1;
        const int f = format_from_fields(tx, brcst, mode, md, second);
        // A combination without a format has no class to compare with; the truth table above
        // covers those.
        if (f == 0)
            continue;
        const MessageClass c = message_class(f);
        EXPECT_EQ(c.broadcast, brcst) << bits;
        EXPECT_EQ(c.transfer == TC_MODE, mode) << bits;
        // tx itself is not compared, because formats 3 and 8 are recognised with either value of
        // it.
        EXPECT_EQ(c.transfer == TC_RT_RT, second) << bits;
        // Transfers ignore the mode data flag: bits 0 and 2 both give format 1, whose class has
        // mode_data false, so the comparison would fail for 2.
        if (mode) {
            EXPECT_EQ(c.mode_data, md) << bits;
        }
    }
}

TEST(GostFormats, HasPart)
{
    struct Row
    {
        int format;
        bool parts[5]; // parts 0..4
    };
    // Parts run from 1 to part_count, so format 3 has parts 1 to 3 and no part 4. Format 0 is the
    // exception, with part 0 alone.
    const Row rows[] = {
        {0, {true, false, false, false, false}},  {1, {false, true, true, false, false}},
        {3, {false, true, true, true, false}},    {4, {false, true, true, false, false}},
        {7, {false, true, false, false, false}},  {8, {false, true, true, false, false}},
        {10, {false, true, false, false, false}},
    };
    for (const Row &r : rows)
        for (int part = 0; part <= 4; ++part)
            EXPECT_EQ(has_part(r.format, part), r.parts[part]) << "format " << r.format << " part " << part;
    EXPECT_FALSE(has_part(3, -1));
}

TEST(GostFormats, DataWordCount)
{
    struct Row
    {
        int format;
        std::uint16_t word;
        int count;
    };
    // The count is taken from the low five bits when the kind is 2: 0xF830 ends in 0x10, so format
    // 8 gets 16. Kind 1 gives 1 and kind 0 gives 0 whatever those bits hold, as with 0xFFFF in
    // format 5.
    const Row rows[] = {
        {1, 0x0820, 32}, // count field 0 means 32
        {1, 0x0825, 5},
        {2, 0x0C3F, 31},
        {3, 0x0821, 1},
        {7, 0xF820, 32},
        {8, 0xF830, 16},
        {5, 0x0C12, 1}, // one word whatever the command says
        {5, 0xFFFF, 1},
        {6, 0x0011, 1},
        {10, 0xF811, 1},
        {4, 0x0C02, 0},
        {9, 0xFC01, 0},
        // no defined count: 0, never a negative number
        {0, 0x0825, 0},
        {11, 0x0825, 0},
        {-1, 0x0820, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(data_word_count(r.format, CommandWord(r.word)), r.count)
            << "format " << r.format << " word " << std::hex << r.word;
}

// Callers size buffers with the count: it must stay within 0..32 for any
// number read as a format and any command word.
TEST(GostFormats, DataWordCountIsAlwaysASize)
{
    // The formats reach past both ends of the table. The step 7 is odd, so every count field from
    // 0 to 31 occurs for each format, the field 0 that means 32 among them.
    for (int f = -3; f <= 14; ++f)
        for (unsigned w = 0; w <= 0xFFFF; w += 7) {
            const int n = data_word_count(f, CommandWord(std::uint16_t(w)));
            ASSERT_GE(n, 0) << f << " " << w;
            ASSERT_LE(n, 32) << f << " " << w;
        }
}

TEST(GostFormats, MessageClassFromCommand)
{
    struct Row
    {
        unsigned code;
        bool mode_data;
        bool rt_sends;
    };
    // Bit 4 of the code sets mode_data, for the reserved codes 22 and 31 too. rt_sends is false
    // for 17, 20 and 21 and stays true where there is no data word, as the classes of formats 4
    // and 9 require.
    const Row rows[] = {
        {0, false, true}, {1, false, true}, {8, false, true},  {15, false, true}, {16, true, true}, {17, true, false},
        {18, true, true}, {19, true, true}, {20, true, false}, {21, true, false}, {22, true, true}, {31, true, true},
    };
    for (const Row &r : rows) {
        // The address is 3, not 31, while broadcast is passed as true: the flag has to come from
        // the argument and not from the command word.
        const MessageClass c = MessageClass::from_command(TC_MODE, CommandWord(3, false, 0, r.code), true);
        EXPECT_EQ(c.transfer, TC_MODE) << r.code;
        EXPECT_TRUE(c.broadcast) << r.code;
        EXPECT_EQ(c.mode_data, r.mode_data) << r.code;
        EXPECT_EQ(c.rt_sends, r.rt_sends) << r.code;
    }
    const MessageClass c = MessageClass::from_command(TC_BC_RT, CommandWord(0x0825), false);
    EXPECT_EQ(c.transfer, TC_BC_RT);
    EXPECT_FALSE(c.broadcast);
}

TEST(GostFormats, MessageClassSet)
{
    MessageClass c;
    // Three bools in a row compile in any order, so keep to transfer, broadcast, mode data,
    // terminal sends.
    c.set(4, true, true, false);
    EXPECT_EQ(c.transfer, 4);
    EXPECT_TRUE(c.broadcast);
    EXPECT_TRUE(c.mode_data);
    EXPECT_FALSE(c.rt_sends);
    EXPECT_EQ(message_format(c), MF_BRCST_MODE_DATA);
}
