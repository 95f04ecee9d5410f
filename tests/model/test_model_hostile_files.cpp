// Configuration files from elsewhere that are no configuration: each is
// refused with a clear error, and the configuration, its modified flags and
// its file name stay as they were.

#include "conffile.h"
#include "config.h"
#include "config_check.h"
#include "documentkind.h"
#include "domarchive.h"
#include "look_alike_documents.h"
#include "model_test_util.h"
#include "qfileerror.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using namespace zor::device;
using modeltest::fixture;
using modeltest::save_to_string;

namespace {

std::string repeated(const std::string &s, int times)
{
    std::string out;
    out.reserve(s.size() * std::size_t(times));
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

std::string nested(int levels)
{
    return repeated("<x>", levels) + repeated("</x>", levels);
}

// fixtures/one_of_each.zorcfg with text inserted right after the first
// occurrence of tag.
std::string one_of_each_with(const std::string &tag, const std::string &text)
{
    std::string file = fixture("one_of_each.zorcfg");
    const std::size_t at = file.find(tag);
    if (at == std::string::npos)
        throw std::runtime_error("the fixture has no " + tag);
    return file.insert(at + tag.size(), text);
}

// In one_of_each, <RtResponseTable> is at depth 7 and <RtConfig> at 5.
std::string nested_in_response_table(int levels)
{
    return one_of_each_with("<RtResponseTable>", nested(levels));
}

// Attributes a0="1" a1="1" ... up to about bytes in all.
std::string attribute_flood(std::size_t bytes)
{
    std::string s;
    s.reserve(bytes + 32);
    for (int i = 0; s.size() < bytes; ++i)
        s += " a" + std::to_string(i) + "=\"1\"";
    return s;
}

std::string billion_laughs()
{
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE ZOR_CONFIG [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        s += "<!ENTITY lol" + std::to_string(i) + " \"" + repeated("&lol" + std::to_string(i - 1) + ";", 10) + "\">\n";
    return s + "]>\n<ZOR_CONFIG><rsname>&lol9;</rsname></ZOR_CONFIG>\n";
}

std::string random_bytes(std::size_t n)
{
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char &c : s) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return s;
}

// text (ASCII) as UTF-16, little-endian, after a byte-order mark when bom.
std::string utf16(const std::string &text, bool bom)
{
    std::string s = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : text) {
        s += c;
        s += '\0';
    }
    return s;
}

void write_file(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// A configuration loaded from a good file, edited since: what a refused file
// must leave alone.
class HostileFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        good_ = dir_.filePath(QStringLiteral("good.zorcfg")).toStdString();
        write_file(QString::fromStdString(good_), fixture("one_of_each.zorcfg"));
        file_.load(good_);
        ASSERT_EQ(config_.rt.size(), 1u);
        config_.bc.set_modified(true);
        config_.rt[0]->set_modified(true);
        config_.rsname = "edited";
        before_ = save_to_string(&config_);
    }

    void expectUntouched()
    {
        EXPECT_EQ(save_to_string(&config_), before_);
        EXPECT_EQ(file_.file_name(), good_);
        EXPECT_TRUE(config_.bc.is_modified());
        ASSERT_EQ(config_.rt.size(), 1u);
        EXPECT_TRUE(config_.rt[0]->is_modified());
        EXPECT_FALSE(config_.mt.is_modified());
        EXPECT_FALSE(config_.common.is_modified());
    }

    std::string path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }

    QTemporaryDir dir_;
    Config config_;
    qvo::io::ConfFile file_{&config_};
    std::string good_;
    std::string before_;
};

struct Hostile
{
    const char *name;
    std::string bytes;
    std::vector<std::string> error_parts; // besides the file's path where the error names it
};

} // namespace

TEST_F(HostileFiles, EachIsRefusedAndTheConfigurationStaysAsItWas)
{
    const std::string deep = "элементы вложены глубже 64 уровней";
    const Hostile cases[] = {
        {"a whole file of 100 000 nested elements", nested(100000), {"\nСтрока 1: " + deep}},
        {"100 000 levels inside the root", "<ZOR_CONFIG>" + nested(100000) + "</ZOR_CONFIG>", {deep}},
        {"100 000 levels inside a terminal", one_of_each_with("<RtConfig>", nested(100000)), {deep}},
        {"100 000 levels inside a response table", nested_in_response_table(100000), {deep}},
        {"one level past the limit inside a response table", nested_in_response_table(58), {deep}},
        {"an internal entity expansion bomb", billion_laughs(), {"сущность раскрывается в текст длиннее допустимого"}},
        {"10 MB of attributes on one element",
         one_of_each_with("<RtConfig", attribute_flood(10000000)),
         {"\nСтрока ", ": у элемента больше 64 атрибутов"}},
        {"a 20 MB attribute value",
         one_of_each_with("<RtConfig", " id=\"" + std::string(20000000, 'x') + "\""),
         {"\nСтрока ", ": значение атрибута длиннее 4096 символов"}},
        {"20 MB of empty elements inside a terminal",
         one_of_each_with("<RtConfig>", "\n" + repeated("<x/>", 5000000) + "\n"),
         {"\nСтрока ", ": в файле больше 2000000 элементов"}},
        {"a truncated file", fixture("one_of_each.zorcfg").substr(0, 1800), {}},
        {"an empty file", "", {}},
        {"random bytes", random_bytes(4096), {}},
        {"UTF-16 declaring itself UTF-8", utf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ZOR_CONFIG/>", true), {}},
        {"UTF-16 cut inside a character", utf16(fixture("default.zorcfg"), true).substr(0, 301), {}},
        {"Windows-1251 text without a declaration", "<ZOR_CONFIG><rsname>\xC1\xD3\xD1</rsname></ZOR_CONFIG>", {}},
        {"an undeclared entity", "<ZOR_CONFIG><rsname>&nbsp;</rsname></ZOR_CONFIG>", {"nbsp"}},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = path("bad.zorcfg");
        write_file(QString::fromStdString(bad), c.bytes);
        try {
            file_.load(bad);
            ADD_FAILURE() << "the file was accepted";
        } catch (const qvo::utils::QFileError &e) {
            ADD_FAILURE() << "a file error: " << e.what();
        } catch (const qvo::io::NotConfiguration &e) {
            // Said first in words an operator reads, then the reader's own
            // place and reason.
            const std::string what = e.what();
            const std::string first = "Файл " + bad + " повреждён или не является файлом конфигурации.\n";
            EXPECT_EQ(what.rfind(first, 0), 0u) << what;
            EXPECT_GT(what.size(), first.size()) << what;
            for (const std::string &part : c.error_parts)
                EXPECT_NE(what.find(part), std::string::npos) << what << " lacks " << part;
            if (what.find(deep) != std::string::npos) {
                EXPECT_EQ(what.rfind(first + "Строка ", 0), 0u) << what;
            }
        } catch (const std::runtime_error &e) {
            ADD_FAILURE() << "not refused as no configuration: " << e.what();
        }
        expectUntouched();
    }
}

// Documents of other programs whose tags are a configuration's words: a
// section of that name holding anything but its own class's element, or the
// root's texts alone, make no configuration, which the next save would
// write over them.
TEST_F(HostileFiles, LookAlikesOfAConfigurationAreRefused)
{
    struct Case
    {
        const char *name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (const auto &document : zor::test::lookAlikeDocuments())
        cases.push_back({document.first, document.second.toStdString()});
    cases.push_back({"another class's element in a section", "<project><common><BcConfig/></common></project>"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = path("look-alike.xml");
        write_file(QString::fromStdString(bad), c.bytes);
        try {
            file_.load(bad);
            ADD_FAILURE() << "the file was accepted";
        } catch (const qvo::io::NotConfiguration &e) {
            EXPECT_EQ(std::string(e.what()), "Файл " + bad + " не является файлом конфигурации.");
        } catch (const std::runtime_error &e) {
            ADD_FAILURE() << "not refused as no configuration: " << e.what();
        }
        expectUntouched();
        QFile file(QString::fromStdString(bad));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), c.bytes);
    }
}

// A configuration is known by its first elements, wherever they begin: a
// long comment, processing instruction or blank space before the root, or
// a long first text under another root tag, is read through.
TEST_F(HostileFiles, AConfigurationLoadsWhereverItsFirstElementsBegin)
{
    constexpr std::size_t kLong = 100 * 1000;
    const std::string text = fixture("one_of_each.zorcfg");
    // Under another tag, a first section 70 KiB into the file.
    std::string renamed = text;
    renamed.replace(renamed.find("<ZOR_CONFIG>"), 12, "<CONFIG>");
    renamed.replace(renamed.find("</ZOR_CONFIG>"), 13, "</CONFIG>");
    const std::string rsname(70 * 1024, 'r');
    const std::string name = "<rsname>VXI0::5::INSTR</rsname>";
    renamed.replace(renamed.find(name), name.size(), "<rsname>" + rsname + "</rsname>");
    struct Case
    {
        const char *name;
        std::string bytes;
        std::string rsname;
    };
    const Case cases[] = {
        {"behind a comment", "<!--" + std::string(kLong, 'c') + "-->\n" + text, "VXI0::5::INSTR"},
        {"behind a processing instruction", "<?note " + std::string(kLong, 'p') + "?>\n" + text, "VXI0::5::INSTR"},
        {"behind blank space", std::string(kLong, ' ') + "\n" + text, "VXI0::5::INSTR"},
        {"behind a declaration and blank lines", "<?xml version=\"1.0\"?>" + std::string(kLong, '\n') + text,
         "VXI0::5::INSTR"},
        {"under another tag, after a long first text", renamed, rsname},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("far.zorcfg");
        write_file(QString::fromStdString(file), c.bytes);
        Config config;
        qvo::io::ConfFile conf(&config);
        ASSERT_NO_THROW(conf.load(file));
        Config plain;
        modeltest::load_from_string(&plain, text);
        plain.rsname = c.rsname;
        EXPECT_EQ(save_to_string(&config), save_to_string(&plain));
    }
}

// Whatever the decision takes for a configuration, the reading reads as
// one: at least one of its sections is read as that section's own content,
// which every document here gives a value other than the default.  Over
// prefixed, namespaced and renamed documents, and the look-alikes.
TEST(ConfigurationDecision, WhatItTakesTheReadingReads)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool configuration;
    };
    std::vector<Case> cases;
    for (const auto &document : zor::test::lookAlikeDocuments())
        cases.push_back({document.first, document.second, false});
    const QByteArray bc = "<bc><BcConfig><common_start>FALSE</common_start></BcConfig></bc>";
    const QByteArray rt = "<rt><sequence><ptr><RtConfig><RT_Number>7</RT_Number></RtConfig></ptr></sequence></rt>";
    const Case read[] = {
        {"another root tag", "<CONFIG>" + rt + "</CONFIG>", true},
        {"a prefixed root over plain sections", "<x:CONFIG xmlns:x=\"urn:x\">" + bc + "</x:CONFIG>", true},
        {"a default namespace", "<CONFIG xmlns=\"urn:x\">" + bc + "</CONFIG>", true},
        {"a plain section after a prefixed one", "<doc xmlns:n=\"urn:x\"><n:bc><n:BcConfig/></n:bc>" + bc + "</doc>",
         true},
        {"a section after text of another kind",
         "<doc><rsname>" + QByteArray(70 * 1024, 'r') + "</rsname><p>x</p>" + bc + "</doc>", true},
        {"a comment before the collection's content", "<doc><rt><!-- x -->" + rt.mid(4) + "</doc>", true},
        // A section's content is the element the writers put there, whatever
        // stands before it: comments, processing instructions, text,
        // elements of no field.
        {"text before the collection", "<doc><rt>x" + rt.mid(4) + "</doc>", true},
        {"an element of no field before the collection", "<doc><rt><note>x</note>" + rt.mid(4) + "</doc>", true},
        {"a line before a terminal",
         "<doc><rt><sequence><ptr>\nterminal 7\n<RtConfig><RT_Number>7</RT_Number></RtConfig></ptr></sequence></rt>"
         "</doc>",
         true},
        {"the collection's name over text alone", "<doc><rt>x</rt></doc>", false},
        {"a comment before the common settings",
         "<doc><common><!-- c --><CommonConfig><tmta_dis>TRUE</tmta_dis></CommonConfig></common></doc>", true},
        {"a processing instruction before the controller's settings", "<doc><bc><?note x?>" + bc.mid(4) + "</doc>",
         true},
        {"text before the monitor's settings",
         "<doc><mt>x<MtConfig><common_start>FALSE</common_start></MtConfig></mt></doc>", true},
        {"comments and blank lines before the terminals", "<doc><rt>\n<!-- a -->\n<?note b?>\n" + rt.mid(4) + "</doc>",
         true},
    };
    cases.insert(cases.end(), std::begin(read), std::end(read));
    Config defaults;
    const std::string plain = save_to_string(&defaults);
    Config config;
    const qvo::io::IMetaobject &metaobject = *config.metaobject();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qvo::io::DocumentKind kind = qvo::io::document_kind(c.bytes, metaobject);
        EXPECT_EQ(kind == qvo::io::DocumentKind::Of, c.configuration);
        if (kind != qvo::io::DocumentKind::Of)
            continue;
        QBuffer buffer;
        buffer.setData(c.bytes);
        qvo::io::DOMArchive archive;
        ASSERT_EQ(archive.read(&buffer), 0);
        EXPECT_TRUE(archive.is_document_of(metaobject));
        Config taken;
        archive.deserialize(&taken);
        EXPECT_NE(save_to_string(&taken), plain);
    }
}

TEST_F(HostileFiles, AFolderIsRefusedAsAFileThatCannotBeOpened)
{
    const std::string folder = path("folder.zorcfg");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    try {
        file_.load(folder);
        ADD_FAILURE() << "the folder was accepted";
    } catch (const qvo::utils::QFileError &e) {
        EXPECT_EQ(std::string(e.what()), "Не могу открыть файл " + folder + "\nЭто папка, а не файл.");
    }
    expectUntouched();
}

// 57 more levels under <RtResponseTable> (depth 7): 64 in all.
TEST_F(HostileFiles, NestingAtTheLimitIsReadAsUsual)
{
    const std::string atLimit = path("at_limit.zorcfg");
    write_file(QString::fromStdString(atLimit), nested_in_response_table(57));
    file_.load(atLimit);
    EXPECT_EQ(file_.file_name(), atLimit);
    // The unknown element is ignored; the rest is the fixture.
    Config plain;
    modeltest::load_from_string(&plain, fixture("one_of_each.zorcfg"));
    EXPECT_EQ(save_to_string(&config_), save_to_string(&plain));
}

TEST_F(HostileFiles, NestingAtTheLimitIsStillJudgedByTheModel)
{
    std::string bad = nested_in_response_table(57);
    const std::string number = "<RT_Number>1</RT_Number>";
    bad.replace(bad.find(number), number.size(), "<RT_Number>40</RT_Number>");
    const std::string atLimit = path("at_limit.zorcfg");
    write_file(QString::fromStdString(atLimit), bad);
    EXPECT_THROW(file_.load(atLimit), config_error);
    expectUntouched();
}

TEST_F(HostileFiles, AConfigurationInUtf16IsReadLikeItsUtf8Form)
{
    Config plain;
    modeltest::load_from_string(&plain, fixture("one_of_each.zorcfg"));
    for (bool bom : {true, false}) {
        SCOPED_TRACE(bom ? "with a byte-order mark" : "without a byte-order mark");
        const std::string wide = path("utf16.zorcfg");
        write_file(QString::fromStdString(wide), utf16(fixture("one_of_each.zorcfg"), bom));
        file_.load(wide);
        EXPECT_EQ(save_to_string(&config_), save_to_string(&plain));
    }
}
