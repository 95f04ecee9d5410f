// Files that the roles could not use are refused as a whole, and the
// configuration stays as it was; "NULL" list entries are dropped.

#include "config.h"
#include "config_builders.h"
#include "config_check.h"
#include "devicesession.h"
#include "model_test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zor::device;
using modeltest::load_from_string;
using modeltest::save_to_string;

namespace {

// Builds a file whose terminal list has one entry per string, in the order given. Element n of the
// vector, counted from one, is therefore the entry that an error text calls ptr[n]. The strings go
// in unescaped, so they must not contain markup.
std::string terminals(const std::vector<std::string> &numbers)
{
    std::string s = "<ZOR_CONFIG><rt><sequence>";
    for (const std::string &n : numbers)
        s += "<ptr><RtConfig><RT_Number>" + n + "</RT_Number></RtConfig></ptr>";
    return s + "</sequence></rt></ZOR_CONFIG>";
}

// Does the same for the message list of the bus controller. Taking the formats as text lets a
// negative or huge number reach the loader exactly as written.
std::string messages(const std::vector<std::string> &formats)
{
    std::string s = "<ZOR_CONFIG><bc><BcConfig><messages><sequence>";
    for (const std::string &f : formats)
        s += "<ptr><BcMessage><format>" + f + "</format></BcMessage></ptr>";
    return s + "</sequence></messages></BcConfig></bc></ZOR_CONFIG>";
}

struct BadFile
{
    const char *name;
    std::string text;
    std::vector<std::string> error_parts; // the error text names these
};

} // namespace

// Each case starts from a filled configuration, since an empty one could not show that a refused
// load had cleared or replaced something.
TEST(ModelInvalidFiles, RefusedWithTheElementAndValueNamedAndTheConfigurationIntact)
{
    // Positions in the error text count from one. For the terminals 4, 7, 4 the error must name
    // the repeated value and both places: ptr[3], where the repeat stands, and ptr[1], where the
    // address was first used. Several cases put a good entry ahead of the bad one, so a loader
    // that applied entries as it went would be noticed.
    const BadFile cases[] = {
        {"address 32", terminals({"1", "32"}), {"RT_Number", "32", "ptr[2]"}},
        {"address 255", terminals({"255"}), {"RT_Number", "255"}},
        {"two terminals with one address", terminals({"4", "7", "4"}), {"RT_Number", "= 4", "ptr[3]", "ptr[1]"}},
        {"format 11", messages({"1", "11"}), {"format", "11", "ptr[2]"}},
        {"negative format", messages({"-1"}), {"format", "-1"}},
        {"huge format", messages({"3", "2000000000"}), {"format", "2000000000"}},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        Config config;
        modeltest::fill_rich(config);
        // The saved text serves as the snapshot, so the comparison after the load covers whatever
        // saving writes out.
        const std::string before = save_to_string(&config);
        try {
            load_from_string(&config, c.text);
            ADD_FAILURE() << "the file was accepted";
        } catch (const config_error &e) {
            for (const std::string &part : c.error_parts)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what() << " lacks " << part;
        }
        // Reached whether the load threw or not, because ADD_FAILURE does not end the test.
        EXPECT_EQ(save_to_string(&config), before);
    }
}

TEST(ModelInvalidFiles, ErrorIsAnIoExceptionForCallersThatCatchThose)
{
    Config config;
    // EXPECT_THROW catches by reference to the named type, so an exception derived from both types
    // satisfies both checks. Each check needs its own load.
    EXPECT_THROW(load_from_string(&config, terminals({"40"})), qvo::io::exception);
    EXPECT_THROW(load_from_string(&config, terminals({"40"})), std::runtime_error);
}

// Both ends of each range are inclusive: addresses 0 to 31 and formats 0 to 10. Their neighbours
// 32, 11 and -1 are refused in the first test.
TEST(ModelInvalidFiles, EdgeValuesAreAccepted)
{
    Config config;
    load_from_string(&config, terminals({"0", "31"}));
    ASSERT_EQ(config.rt.size(), 2u);
    EXPECT_EQ(config.rt[1]->RT_Number, 31);
    load_from_string(&config, messages({"0", "10"}));
    ASSERT_EQ(config.bc.messages.size(), 2u);
    EXPECT_EQ(int(config.bc.messages[1]->format), 10);
}

TEST(ModelInvalidFiles, NullEntriesOfTheThreeListsAreDropped)
{
    Config config;
    load_from_string(&config,
                     "<ZOR_CONFIG><bc><BcConfig><messages><sequence>"
                     "<ptr>NULL</ptr><ptr><BcMessage><gap>5</gap></BcMessage></ptr><ptr>NULL</ptr>"
                     "</sequence></messages></BcConfig></bc>"
                     "<rt><sequence><ptr>NULL</ptr><ptr><RtConfig><RT_Number>3</RT_Number>"
                     "<responsies><RtResponseTable><data><sequence>"
                     "<ptr>NULL</ptr><ptr><RtResponse><entry_tag>1A</entry_tag></RtResponse></ptr><ptr>NULL</ptr>"
                     "</sequence></data></RtResponseTable></responsies>"
                     "<mc31responsies><RtResponseTable><data><sequence><ptr>NULL</ptr></sequence></data>"
                     "</RtResponseTable></mc31responsies>"
                     "</RtConfig></ptr><ptr>NULL</ptr></sequence></rt></ZOR_CONFIG>");
    // The file holds NULL, a message, NULL, so the surviving message moves to index 0. The size is
    // asserted first because the next line indexes the list.
    ASSERT_EQ(config.bc.messages.size(), 1u);
    EXPECT_EQ(config.bc.messages[0]->gap, 5u);
    ASSERT_EQ(config.rt.size(), 1u);
    EXPECT_EQ(config.rt[0]->RT_Number, 3);
    ASSERT_EQ(config.rt[0]->responsies.data.size(), 1u);
    // Entry tags are read as hexadecimal: the text 1A gives 26.
    EXPECT_EQ(config.rt[0]->responsies.data[0]->entry_tag, 0x1A);
    // Dropping the sole entry still leaves a table, which differs from NULL in place of the table
    // itself.
    ASSERT_NE(config.rt[0]->mc31responsies, nullptr);
    EXPECT_TRUE(config.rt[0]->mc31responsies->data.empty());
}

TEST(ModelInvalidFiles, DroppedNullTerminalsDoNotHideADuplicateAddress)
{
    Config config;
    EXPECT_THROW(load_from_string(&config, "<ZOR_CONFIG><rt><sequence><ptr><RtConfig><RT_Number>2</RT_Number>"
                                           "</RtConfig></ptr><ptr>NULL</ptr><ptr><RtConfig><RT_Number>2"
                                           "</RT_Number></RtConfig></ptr></sequence></rt></ZOR_CONFIG>"),
                 config_error);
    // The first terminal was valid by itself, yet it must not stay behind after the refusal.
    EXPECT_TRUE(config.rt.empty());
    try {
        load_from_string(&config, "<ZOR_CONFIG><rt><sequence><ptr>NULL</ptr><ptr><RtConfig><RT_Number>33"
                                  "</RT_Number></RtConfig></ptr></sequence></rt></ZOR_CONFIG>");
        ADD_FAILURE() << "the file was accepted";
    } catch (const config_error &e) {
        // Dropped entries still count towards the position: 33 stands second in the file, so the
        // error says ptr[2] although no other terminal precedes it.
        EXPECT_NE(std::string(e.what()).find("ptr[2]/RtConfig/RT_Number = 33"), std::string::npos) << e.what();
    }
}

TEST(ModelInvalidFiles, SessionFileRefusesABadFileAndKeepsItsNameAndConfiguration)
{
    DeviceSession &session = DeviceSession::instance();
    Config &config = *session.config();
    QTemporaryDir dir;
    const std::string good = dir.filePath(QStringLiteral("good.zorcfg")).toStdString();
    const std::string bad = dir.filePath(QStringLiteral("bad.zorcfg")).toStdString();

    modeltest::fill_rich(config);
    session.confFile()->save_as(good);
    const std::string before = save_to_string(&config);
    // Set by hand so that there is a flag which a refused load could wrongly clear.
    config.bc.set_modified(true);

    QFile file(QString::fromStdString(bad));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(terminals({"5", "5"}).c_str());
    // Closing flushes the buffered text to disk, which has to happen before the session opens the
    // same path.
    file.close();

    EXPECT_THROW(session.confFile()->load(bad), config_error);
    EXPECT_EQ(session.confFile()->file_name(), good);
    EXPECT_EQ(save_to_string(&config), before);
    EXPECT_TRUE(config.bc.is_modified());

    session.confFile()->load(good);
    EXPECT_EQ(save_to_string(&config), before);
    // The session object outlives this test, so its configuration is emptied for the tests that
    // follow.
    config.reset();
}
