// The configuration file holder: errors, names, round trips and failed saves.
#include "conffile.h"
#include "file_size_limit.h"
#include "documentkind.h"
#include "domarchive.h"
#include "iotesthelpers.h"
#include "proc_figures.h"
#include "qfileerror.h"
#include "testmodel.h"
#include "without_file_rights.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace iotest;
using namespace qvo::io;
using qvo::utils::QFileError;

namespace {

template<class F>
std::string message_of(F f)
{
    try {
        f();
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "(no exception)";
}

void fill(Bag &b, int seed)
{
    b.reset();
    b.nums.assign(std::size_t(seed), std::uint16_t(seed));
    b.strs = {"строка", std::to_string(seed)};
    b.inner = U(std::uint32_t(seed));
    b.owned = new U(std::uint32_t(seed) + 1);
}

// A bag whose file is several times larger than the piece of text a save
// holds at once (a quarter of a megabyte): about 0.7 MB.
void fill_large(Bag &b, int seed)
{
    fill(b, seed);
    b.strs.clear();
    for (int i = 0; i < 15000; ++i)
        b.strs.push_back("string " + std::to_string(i) + " of a large bag " + std::to_string(seed));
}

// The file's text as Qt's DOM writes the bag without indentation, as the
// file holder writes it and the way the direct text is made to.
QByteArray dom_text(Bag &b)
{
    DOMArchive dom;
    dom.serialize(&b);
    return dom.toByteArray(0);
}

// A second save of a bag: what changes before it, and whether it writes the
// file.
struct SecondSave
{
    const char *name;
    std::function<void(Bag &, const QString &)> change;
    bool written;
};

// Edits the file's bytes behind the file holder's back.
void tamper(const QString &path, const std::function<void(QByteArray &)> &edit)
{
    QByteArray bytes = read_bytes(path);
    edit(bytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList files_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Saves a bag filled by fill, makes the case's change, dates the file back
// and saves again (over the file's changes, which this test makes on
// purpose as another program would): the file keeps its bytes and time stamp when the case
// writes nothing, and otherwise holds the new text (the DOM's, and a fresh
// save's), with no other file left in its folder.
void expect_second_save(const SecondSave &c, const std::function<void(Bag &)> &fill_bag)
{
    SCOPED_TRACE(c.name);
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/config.zorcfg");
    Bag b;
    fill_bag(b);
    ConfFile f(&b);
    f.save_as(path.toStdString());
    const QByteArray first = read_bytes(path);
    ASSERT_EQ(first, dom_text(b));
    c.change(b, path);
    if (QFile::exists(path)) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    f.save(ConfFile::Replace::Anyway);
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC() == old, !c.written);
    if (c.written) {
        EXPECT_EQ(read_bytes(path), dom_text(b));
        const QString fresh = dir.path() + QStringLiteral("/fresh.zorcfg");
        ConfFile(&b).save_as(fresh.toStdString());
        EXPECT_EQ(read_bytes(path), read_bytes(fresh));
        QFile::remove(fresh);
    } else {
        EXPECT_EQ(read_bytes(path), first);
    }
    EXPECT_EQ(files_in(dir.path()), QStringList{"config.zorcfg"});
}

using zor::test::FileSizeLimit;

} // namespace

TEST(IoConfFile, WithoutRoot)
{
    ConfFile f(nullptr);
    EXPECT_EQ(message_of([&] { f.load("x"); }), "ConfFile pourly created");
    EXPECT_EQ(message_of([&] { f.save_as("x"); }), "ConfFile pourly created");
    EXPECT_EQ(f.file_name(), "");
}

TEST(IoConfFile, SaveWithoutName)
{
    T t;
    ConfFile f(&t);
    EXPECT_EQ(message_of([&] { f.save(); }), "ConfFile: no file name set");
}

TEST(IoConfFile, SaveAndLoadGiveBackEveryField)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/конфигурация.zorcfg")).toStdString();
    Bag b;
    fill(b, 4);
    ConfFile out(&b);
    out.save_as(path);
    EXPECT_EQ(out.file_name(), path);

    Bag r;
    ConfFile in(&r);
    in.load(path);
    EXPECT_EQ(in.file_name(), path);
    EXPECT_EQ(r.nums, b.nums);
    EXPECT_EQ(r.strs, b.strs);
    EXPECT_EQ(r.inner.n, 4u);
    ASSERT_NE(r.owned, nullptr);
    EXPECT_EQ(r.owned->n, 5u);

    b.inner = U(11);
    out.save();
    in.load(path);
    EXPECT_EQ(r.inner.n, 11u);
}

// Every name the file system takes can be saved and saved again (the first
// save makes the file, the next ones replace it, a third with no change
// leaves it), the longest too: the new file beside it has a short name of
// its own.  Nothing else is left in the folder.
TEST(IoConfFile, TheLongestNameIsSavedAndReplaced)
{
    QTemporaryDir dir;
    const long longest = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(longest, 7);
    for (const long length : {longest - 7, longest - 1, longest}) {
        const QString name = QString(int(length) - 7, QLatin1Char('c')) + QStringLiteral(".zorcfg");
        const std::string path = (dir.path() + QLatin1Char('/') + name).toStdString();
        Bag b;
        fill(b, 3);
        ConfFile out(&b);
        EXPECT_EQ(message_of([&] { out.save_as(path); }), "(no exception)") << length;
        b.inner = U(12);
        EXPECT_EQ(message_of([&] { out.save(); }), "(no exception)") << length;
        EXPECT_EQ(message_of([&] { out.save(); }), "(no exception)") << length;
        Bag r;
        EXPECT_EQ(message_of([&] { ConfFile(&r).load(path); }), "(no exception)") << length;
        EXPECT_EQ(r.inner.n, 12u) << length;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{name})
            << length;
        ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    }
}

TEST(IoConfFile, LoadOfAMissingFileKeepsTheOldName)
{
    QTemporaryDir dir;
    const std::string good = (dir.path() + QStringLiteral("/good.zorcfg")).toStdString();
    const std::string missing = (dir.path() + QStringLiteral("/нет.zorcfg")).toStdString();
    T t;
    ConfFile f(&t);
    f.save_as(good);
    t.a = 12;
    try {
        f.load(missing);
        FAIL() << "no exception";
    } catch (const QFileError &e) {
        EXPECT_EQ(std::string(e.what()), "Не могу открыть файл " + missing);
    }
    EXPECT_EQ(f.file_name(), good);
    EXPECT_EQ(t.a, 12u);
    f.save();
    T r;
    ConfFile(&r).load(good);
    EXPECT_EQ(r.a, 12u);
}

// A file that is there but does not open: its reason under the line, the
// one the start's refusal gives; one that is not there is said by the line
// alone.  Each row a real file; the loaded configuration and its name stay.
TEST(IoConfFile, LoadThatDoesNotOpenSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const std::string good = (folder + QStringLiteral("/good.zorcfg")).toStdString();
    T saved;
    ConfFile(&saved).save_as(good);
    const QString unreadable = folder + QStringLiteral("/закрыт.zorcfg");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(good), unreadable));
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    const QString plain = folder + QStringLiteral("/plain");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(good), plain));
    const QString loop = folder + QStringLiteral("/loop.zorcfg");
    ASSERT_TRUE(QFile::link(loop, loop));
    const struct
    {
        const char *what;
        QString path;
        const char *reason;
    } cases[] = {
        {"no right to read it", unreadable, "\nНет прав на чтение файла."},
        {"a file where a folder is on the way", plain + QStringLiteral("/a.zorcfg"),
         "\nЧасть пути к файлу — не папка."},
        {"a link to itself", loop, "\nСлишком много символических ссылок в пути."},
        {"not there", folder + QStringLiteral("/нет.zorcfg"), ""},
    };
    zor::test::WithoutFileRights rights;
    ASSERT_TRUE(rights.ok());
    for (const auto &c : cases) {
        T t;
        ConfFile f(&t);
        f.load(good);
        t.a = 12;
        EXPECT_EQ(message_of([&] { f.load(c.path.toStdString()); }),
                  "Не могу открыть файл " + c.path.toStdString() + c.reason)
            << c.what;
        EXPECT_EQ(f.file_name(), good) << c.what;
        EXPECT_EQ(t.a, 12u) << c.what;
    }
}

TEST(IoConfFile, SaveAsIntoAMissingFolder)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/no/such/folder.zorcfg")).toStdString();
    T t;
    ConfFile f(&t);
    try {
        f.save_as(path);
        FAIL() << "no exception";
    } catch (const QFileError &e) {
        // The new file beside it is what could not be made, and why.
        EXPECT_EQ(std::string(e.what()), "Не могу записать данные в файл " + path + "\nНовый файл в папке "
                                             + dir.path().toStdString()
                                             + "/no/such не удаётся создать: нет такого файла или папки.");
    }
    EXPECT_EQ(f.file_name(), path);
    EXPECT_THROW(f.save(), QFileError);
}

TEST(IoConfFile, SyntaxErrorLeavesTheWholeRootUnchanged)
{
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/good.zorcfg");
    const QString bad = dir.path() + QStringLiteral("/bad.zorcfg");
    Bag b;
    fill(b, 3);
    ConfFile f(&b);
    f.save_as(good.toStdString());
    QByteArray broken = read_bytes(good);
    broken.chop(3); // cut inside the closing tag
    write_bytes(bad, broken);

    const QByteArray before = write_xml(&b);
    EXPECT_THROW(
        {
            try {
                f.load(bad.toStdString());
            } catch (const QFileError &) {
                ADD_FAILURE() << "a syntax error is not a file error";
            }
        },
        std::runtime_error);
    EXPECT_EQ(write_xml(&b), before);
    EXPECT_EQ(f.file_name(), good.toStdString());
}

// What a load makes of a document: read as the root's where its root element
// bears the root's tag or, under another tag, where a field's element holds
// that field's own content as the writers put it there (the pointee's class
// element, the collection's sequence), as every file written by any version
// holds them; refused, the root and the name kept, where it is no XML or XML
// of another kind, which a field's name alone does not make a document of
// the root's.
TEST(IoConfFile, OnlyADocumentOfTheRootsIsRead)
{
    struct Case
    {
        const char *what;
        QByteArray text;
        bool read;
        std::uint32_t a; // the root's a once read
        bool syntax;     // refused by the reader, whose text follows
    };
    const Case cases[] = {
        {"the root's tag", "<T><a>7</a><v><sequence/></v></T>", true, 7, false},
        {"the root's tag, nothing in it", "<T/>", true, 42, false},
        {"the root's tag over text alone", "<T>x</T>", true, 42, false},
        {"the root's tag, a section after another element", "<T><n/><a>7</a><p><U/></p></T>", true, 7, false},
        // Under the root's tag as under any other, a section must hold its
        // own content: the reading would read prefixed sections as the
        // defaults, whatever atoms stand beside them.
        {"the root's tag over prefixed fields", "<T xmlns:x=\"urn:x\"><x:a>7</x:a><x:v><x:sequence/></x:v></T>", false,
         0, false},
        {"the root's tag over prefixed sections beside a plain atom",
         "<T xmlns:x=\"urn:x\"><a>7</a><x:v><x:sequence/></x:v><x:p><x:U/></x:p></T>", false, 0, false},
        {"the root's tag over atoms alone", "<T><a>7</a><s>x</s></T>", false, 0, false},
        {"the root's tag over a section of other content", "<T><a>7</a><v>x</v></T>", false, 0, false},
        {"the root's tag over other elements", "<T><item>7</item></T>", false, 0, false},
        // As the writers have written the root from the first version on,
        // under another tag.
        {"a whole file under another tag",
         "<config>\n<a>5</a>\n<b>TRUE</b>\n<s>abc</s>\n<p>NULL</p>\n<v>\n<sequence>\n<U>\n<n>1</n>\n</U>\n"
         "</sequence>\n</v>\n</config>\n",
         true, 5, false},
        {"an empty collection under another tag", "<config>\n<a>6</a>\n<v>\n<sequence/>\n</v>\n</config>\n", true, 6,
         false},
        {"indented, with a declaration",
         "<?xml version=\"1.0\"?>\n<c>\n  <v>\n    <sequence/>\n  </v>\n  <a>3</a>\n</c>\n", true, 3, false},
        {"a pointee under another tag", "<c><a>8</a><p><U><n>1</n></U></p></c>", true, 8, false},
        {"a section after others", "<c><n/><item>x</item><a>9</a><v><sequence/></v></c>", true, 9, false},
        {"notes", "<?xml version=\"1.0\"?><notes><item>чай</item></notes>", false, 0, false},
        {"an empty element", "<data/>", false, 0, false},
        // A field's name is a common word: an atom's, or a section's that
        // holds something else, is not enough.
        {"another tag, an atom's name", "<config><s>x</s></config>", false, 0, false},
        {"another tag, atoms' names among others", "<?xml version=\"1.0\"?><c><n/><a>3</a><b>TRUE</b></c>", false, 0,
         false},
        {"a collection's name over text", "<project><v>x</v></project>", false, 0, false},
        {"a collection's name over other elements", "<project><v><item/><list/></v></project>", false, 0, false},
        {"a pointer's name over another element", "<project><p><W/></p></project>", false, 0, false},
        {"a pointer's name over its own text", "<project><p>NULL</p></project>", false, 0, false},
        // The reading reads the first element of a name only.
        {"the content in a second element of the name", "<c><v>x</v><v><sequence/></v></c>", false, 0, false},
        // Deeper down is not the document's own.
        {"a section deeper down", "<notes><item><v><sequence/></v></item></notes>", false, 0, false},
        {"a field's name deeper down", "<notes><item><a>5</a></item></notes>", false, 0, false},
        // Tags are taken as the reading takes them, prefix included.
        {"a prefixed section", "<c><n:v xmlns:n=\"urn:x\"><n:sequence/></n:v><a>4</a></c>", false, 0, false},
        {"a prefixed pointee", "<c><p><n:U xmlns:n=\"urn:x\"/></p><a>4</a></c>", false, 0, false},
        {"a prefixed root", "<x:T xmlns:x=\"urn:x\"><x:a>7</x:a></x:T>", false, 0, false},
        {"a prefixed root over a plain section", "<x:T xmlns:x=\"urn:x\"><a>7</a><v><sequence/></v></x:T>", true, 7,
         false},
        // The reading takes a pointee's or a collection's own element for
        // its content whatever stands before it: a comment, a processing
        // instruction, text or an element of no field.
        {"a comment before a collection's content", "<c><a>4</a><v><!-- x --><sequence/></v></c>", true, 4, false},
        {"a processing instruction before a pointee", "<c><a>5</a><p><?pi x?><U/></p></c>", true, 5, false},
        {"text before a pointee", "<c><a>4</a><p>x<U/></p></c>", true, 4, false},
        {"text before a collection's content", "<c><a>4</a><v>x<sequence/></v></c>", true, 4, false},
        {"an element of no field before a pointee", "<c><a>6</a><p><note>x</note><U/></p></c>", true, 6, false},
        {"an element of no field before a collection's content", "<c><a>6</a><v><note/><sequence/></v></c>", true, 6,
         false},
        {"the root's tag, text before a section's content", "<T><a>3</a><v>items<note/><sequence/></v></T>", true, 3,
         false},
        {"no XML", "чай с лимоном\n", false, 0, true},
        {"cut short", "<T><a>7</a>", false, 0, true},
        {"another tag, cut short", "<notes><v><sequence>", false, 0, true},
    };
    QTemporaryDir dir;
    const std::string good = (dir.path() + QStringLiteral("/good.zorcfg")).toStdString();
    for (const Case &c : cases) {
        T t;
        ConfFile f(&t);
        t.a = 1;
        f.save_as(good);
        t.a = 2;
        const QString path = dir.path() + QStringLiteral("/документ.zorcfg");
        write_bytes(path, c.text);
        const std::string message = message_of([&] { f.load(path.toStdString()); });
        if (c.read) {
            EXPECT_EQ(message, "(no exception)") << c.what;
            EXPECT_EQ(t.a, c.a) << c.what;
            EXPECT_EQ(f.file_name(), path.toStdString()) << c.what;
            continue;
        }
        EXPECT_THROW(f.load(path.toStdString()), NotConfiguration) << c.what;
        // What does not parse may be a configuration cut short, which the
        // sentence allows for.
        const std::string first = "Файл " + path.toStdString()
                                  + (c.syntax ? " повреждён или не является файлом конфигурации."
                                              : " не является файлом конфигурации.");
        EXPECT_EQ(message.substr(0, std::min(message.size(), first.size())), first) << c.what;
        // The reader's own text, its place and reason, without the file
        // named a second time.
        std::string place;
        if (c.syntax) {
            const std::string located = read_error(c.text, path);
            const std::string named = "Файл " + path.toStdString() + ", с";
            ASSERT_EQ(located.substr(0, named.size()), named) << c.what;
            place = "\nС" + located.substr(named.size());
        }
        EXPECT_EQ(message, first + place) << c.what;
        EXPECT_EQ(t.a, 2u) << c.what;
        EXPECT_EQ(f.file_name(), good) << c.what;
        EXPECT_EQ(read_bytes(path), c.text) << c.what;
    }
}

// A document is known by its first elements, not by how far into the file
// they come: a long comment, processing instruction or blank space before
// the root, or a long first text under another root tag, is read through.
TEST(IoConfFile, ADocumentOfTheRootsIsReadWhereverItsFirstElementsBegin)
{
    constexpr int kLong = 100 * 1000;
    const QByteArray body = "<v><sequence><U><n>3</n></U></sequence></v><a>9</a>";
    struct Case
    {
        const char *what;
        QByteArray text;
        std::string s; // the root's s once read
    };
    const Case cases[] = {
        {"behind a comment", "<!--" + QByteArray(kLong, 'c') + "-->\n<T>" + body + "</T>", "default"},
        {"behind a processing instruction", "<?note " + QByteArray(kLong, 'p') + "?>\n<T>" + body + "</T>", "default"},
        {"behind blank space", QByteArray(kLong, ' ') + "<T>" + body + "</T>", "default"},
        {"behind a declaration and blank lines",
         "<?xml version=\"1.0\"?>" + QByteArray(kLong, '\n') + "<T>" + body + "</T>", "default"},
        {"under another tag, after a long first text", "<c><s>" + QByteArray(70 * 1024, 's') + "</s>" + body + "</c>",
         std::string(70 * 1024, 's')},
        {"under another tag, after many other elements",
         "<c>" + QByteArray("<item>x</item>").repeated(1000) + body + "</c>", "default"},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/far.zorcfg");
    for (const Case &c : cases) {
        T t;
        ConfFile f(&t);
        write_bytes(path, c.text);
        EXPECT_EQ(message_of([&] { f.load(path.toStdString()); }), "(no exception)") << c.what;
        EXPECT_EQ(t.a, 9u) << c.what;
        ASSERT_EQ(t.v.size(), 1u) << c.what;
        EXPECT_EQ(t.v[0].n, 3u) << c.what;
        EXPECT_EQ(t.s, c.s) << c.what;
    }
}

// Under another tag, the document's first elements decide: a section past
// them is not looked for, however small the file.
TEST(IoConfFile, UnderAnotherTagOnlyTheFirstElementsAreLookedAt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/late.xml");
    for (const qint64 before : {kDocumentHeadElements - 2, kDocumentHeadElements - 1}) {
        // The root, then the items, then the section's two elements.
        const QByteArray text = "<c>" + QByteArray("<i/>").repeated(int(before - 1)) + "<v><sequence/></v></c>";
        write_bytes(path, text);
        T t;
        ConfFile f(&t);
        const bool read = message_of([&] { f.load(path.toStdString()); }) == "(no exception)";
        EXPECT_EQ(read, before + 2 <= kDocumentHeadElements) << before;
        EXPECT_EQ(read_bytes(path), text);
    }
}

// An embedded object's section is known by its class's element, as the
// writers put it there; another element, or text, under the field's name
// makes no document of the root's.
TEST(IoConfFile, AnEmbeddedObjectsSectionIsKnownByItsClassesElement)
{
    struct Case
    {
        const char *what;
        QByteArray text;
        bool read;
        std::uint32_t n; // the inner object's n once read (77 where reset)
    };
    const Case cases[] = {
        {"the class's element", "<project>\n<inner>\n<U>\n<n>4</n>\n</U>\n</inner>\n</project>\n", true, 4},
        {"a pointee's element, then the object's", "<x><owned><U/></owned><inner><U><n>5</n></U></inner></x>", true, 5},
        {"a collection of atoms", "<x><nums><sequence>1 2 </sequence></nums></x>", true, 77},
        {"text under the name", "<project><inner>4</inner></project>", false, 0},
        {"another class's element", "<project><inner><V><n>4</n></V></inner></project>", false, 0},
        {"the class's element one level deeper", "<project><inner><item><U/></item></inner></project>", false, 0},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/документ.zorcfg");
    for (const Case &c : cases) {
        Bag b;
        b.inner = U(9);
        ConfFile f(&b);
        write_bytes(path, c.text);
        const std::string message = message_of([&] { f.load(path.toStdString()); });
        if (c.read) {
            EXPECT_EQ(message, "(no exception)") << c.what;
            EXPECT_EQ(b.inner.n, c.n) << c.what;
            continue;
        }
        EXPECT_EQ(message, "Файл " + path.toStdString() + " не является файлом конфигурации.") << c.what;
        EXPECT_EQ(b.inner.n, 9u) << c.what;
        EXPECT_EQ(f.file_name(), "") << c.what;
        EXPECT_EQ(read_bytes(path), c.text) << c.what;
    }
}

// Another program's document may be hundreds of megabytes of well-formed
// XML: it is refused from its first elements, neither read whole nor built.
// Reading it whole would take its size at least in memory, and its size in
// bytes read.
TEST(IoConfFile, ABigDocumentOfAnotherKindIsRefusedFromItsFirstElements)
{
    constexpr qint64 kDocumentBytes = 96 * 1024 * 1024;
    constexpr qint64 kReadBytes = 1024 * 1024;
    constexpr qint64 kMemoryGrowthKb = 32 * 1024;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/project.xml");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sections bearing the fields' names, over other content; fewer
        // elements than the reading's limit, which would refuse it too.
        const QByteArray item = "<item><a>1</a><v>x</v><p><W/></p><inner>" + QByteArray(1000, 'y')
                                + "</inner></item>\n";
        QByteArray piece = "<project>\n<v>x</v>\n";
        while (piece.size() < 1024 * 1024)
            piece += item;
        qint64 written = 0;
        for (; written < kDocumentBytes; written += piece.size()) {
            ASSERT_EQ(file.write(piece), piece.size());
            piece = item.repeated(1024 * 1024 / item.size());
        }
        ASSERT_TRUE(file.write("</project>\n") > 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    if (zor::test::bytesRead() < 0)
        GTEST_SKIP() << "the kernel counts no reads of this process (/proc/self/io)";
    const zor::test::PeakGrowth growth;
    const qint64 readBefore = zor::test::bytesRead();
    Bag b;
    ConfFile f(&b);
    const std::string message = message_of([&] { f.load(path.toStdString()); });
    const qint64 read = zor::test::bytesRead() - readBefore;
    const qint64 grown = growth.kb();
    EXPECT_EQ(message, "Файл " + path.toStdString() + " не является файлом конфигурации.");
    EXPECT_LT(read, kReadBytes);
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The rest is checked; the memory bound only where the kernel measures it.
    if (grown < 0)
        GTEST_SKIP() << growth.why();
    EXPECT_LT(grown, kMemoryGrowthKb);
}

// What comes before a document's first elements is read through a piece at
// a time, whatever it is: its memory does not grow with its length (a
// stream reader would hold a comment, a processing instruction or a text
// whole).
TEST(IoConfFile, WhatComesBeforeTheFirstElementsCostsNoMemory)
{
    constexpr int kLong = 64 * 1024 * 1024;
    constexpr qint64 kMemoryGrowthKb = 32 * 1024;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/project.xml");
    struct Case
    {
        const char *what;
        QByteArray before, filler, after;
    };
    const Case cases[] = {
        {"a comment", "<!--", "c", "-->\n<project><v>x</v></project>\n"},
        {"a processing instruction", "<?note ", "p", "?>\n<project><v>x</v></project>\n"},
        {"blank space", "", " ", "<project><v>x</v></project>\n"},
        {"a long first text", "<project><s>", "s", "</s><v>x</v></project>\n"},
        {"a long first text of words outside ASCII", "<project><s>", "слово ", "</s><v>x</v></project>\n"},
        {"a long first text of no-break spaces", "<project><s>", "\xC2\xA0", "</s><v>x</v></project>\n"},
    };
    std::string unmeasured;
    for (const Case &c : cases) {
        ASSERT_TRUE(write_long(path, c.before, c.filler, kLong, c.after)) << c.what;
        const zor::test::PeakGrowth growth;
        Bag b;
        ConfFile f(&b);
        const std::string message = message_of([&] { f.load(path.toStdString()); });
        const qint64 grown = growth.kb();
        EXPECT_EQ(message, "Файл " + path.toStdString() + " не является файлом конфигурации.") << c.what;
        if (grown < 0) {
            unmeasured = growth.why();
        } else {
            EXPECT_LT(grown, kMemoryGrowthKb) << c.what;
        }
    }
    // Every refusal is checked; the memory bound only where the kernel
    // measures it.
    if (!unmeasured.empty())
        GTEST_SKIP() << unmeasured;
}

// The program never writes a document type; another program's short one is
// read as before, entities and all, while one longer than kMaxDocumentType
// is refused by the decision and by the reading, with its line: a stream
// reader fed it a piece at a time would take minutes over it.
TEST(IoConfFile, ALongDocumentTypeIsRefusedWithItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/типы.zorcfg");
    T probe;
    const IMetaobject &metaobject = *probe.metaobject();
    struct Case
    {
        const char *what;
        QByteArray text;
        bool read;
    };
    const QByteArray declaration = "<?xml version=\"1.0\"?>\n";
    const Case cases[] = {
        {"a short document type with an entity",
         declaration + "<!DOCTYPE T [<!ENTITY seven \"7\"><!-- " + QByteArray(60 * 1024, 'c')
             + " -->]>\n<T><a>&seven;</a><v><sequence/></v></T>\n",
         true},
        {"a short document type under another tag",
         declaration + "<!DOCTYPE c [<!ENTITY seven '7'>]>\n<c><a>&seven;</a><v><sequence/></v></c>\n", true},
        {"a document type of 200 KiB",
         declaration + "<!DOCTYPE T [<!-- " + QByteArray(200 * 1024, 'c') + " -->]>\n<T><a>7</a></T>\n", false},
        {"200 KiB of entity declarations under another tag",
         declaration + "<!DOCTYPE c [" + QByteArray("<!ENTITY e 'x'>\n").repeated(200 * 1024 / 16)
             + "]>\n<c><a>7</a><v><sequence/></v></c>\n",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.text);
        T t;
        t.a = 1;
        ConfFile f(&t);
        const std::string message = message_of([&] { f.load(path.toStdString()); });
        if (c.read) {
            EXPECT_EQ(document_kind(c.text, metaobject), DocumentKind::Of);
            EXPECT_EQ(message, "(no exception)");
            EXPECT_EQ(t.a, 7u);
            continue;
        }
        EXPECT_EQ(document_kind(c.text, metaobject), DocumentKind::Unknown);
        const std::string reason = "объявление типа документа длиннее 64 КиБ";
        EXPECT_EQ(read_error(c.text, path), "Файл " + path.toStdString() + ", строка 2: " + reason);
        EXPECT_EQ(message, "Файл " + path.toStdString()
                               + " повреждён или не является файлом конфигурации.\nСтрока 2: " + reason);
        EXPECT_EQ(t.a, 1u);
        EXPECT_EQ(f.file_name(), "");
    }
}

// A reference the reader cannot expand (an entity declared outside the
// document, or one not declared under a document type naming an outside
// one) read as nothing: <a>&xxe;</a> loaded as 0 and was saved so.  It is
// refused with its line wherever it stands, as an undeclared one is, the
// root and the file left as they were; nothing is read from outside.
TEST(IoConfFile, AReferenceTheReaderCannotExpandIsRefusedWithItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/сущности.zorcfg");
    // What the reference would name, were it read.
    const QString outside = dir.path() + QStringLiteral("/outside.txt");
    write_bytes(outside, "9");
    const QByteArray external = "<!DOCTYPE T [<!ENTITY xxe SYSTEM \"file://" + outside.toUtf8() + "\">]>\n";
    struct Case
    {
        const char *what;
        QByteArray text;
        std::string place;
    };
    const Case cases[] = {
        {"an external entity in an atom", external + "<T>\n<v><sequence/></v>\n<a>&xxe;</a>\n</T>\n",
         "Строка 4, столбец 8: сущность «xxe» не объявлена"},
        {"an external entity deep in a section",
         external + "<T>\n<v><sequence><U><n>&xxe;</n></U></sequence></v>\n</T>\n",
         "Строка 3, столбец 24: сущность «xxe» не объявлена"},
        {"an external entity under another tag", external + "<c>\n<a>&xxe;</a>\n<v><sequence/></v>\n</c>\n",
         "Строка 3, столбец 8: сущность «xxe» не объявлена"},
        // The reader is not given a long comment's content: the place is
        // still the file's.
        {"an external entity behind a long comment of many lines",
         external + "<!--" + QByteArray("c\n").repeated(5000) + "-->\n<T>\n<v><sequence/></v>\n<a>&xxe;</a>\n</T>\n",
         "Строка 5005, столбец 8: сущность «xxe» не объявлена"},
        {"an undeclared entity under an external document type",
         "<!DOCTYPE T SYSTEM \"t.dtd\">\n<T>\n<v><sequence/></v>\n<a>&foo;</a>\n</T>\n",
         "Строка 4, столбец 8: сущность «foo» не объявлена"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.text);
        T t;
        t.a = 1;
        ConfFile f(&t);
        const std::string message = message_of([&] { f.load(path.toStdString()); });
        EXPECT_EQ(message,
                  "Файл " + path.toStdString() + " повреждён или не является файлом конфигурации.\n" + c.place);
        EXPECT_EQ(t.a, 1u);
        EXPECT_EQ(f.file_name(), "");
        EXPECT_EQ(read_bytes(path), c.text);
        // The status form refuses it as a syntax error.
        DOMArchive quiet;
        EXPECT_EQ(quiet.read_file(path.toStdString(), *t.metaobject()), 100);
    }
}

// A small document type whose entities expand into each other (a billion
// laughs in a few hundred bytes) is refused by Qt's stream reader at its
// entity expansion limit, in text and in attribute values; references
// repeated to an entity within that limit are refused past
// kMaxEntityReferences.  Neither costs the decision or the reading more than
// a little memory.
TEST(IoConfFile, EntityExpansionIsRefusedInLittleMemory)
{
    constexpr qint64 kMemoryGrowthKb = 32 * 1024;
    auto laughs = [](int levels) {
        QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE c [\n<!ENTITY lol0 \"lol\">\n";
        for (int i = 1; i <= levels; ++i)
            text += "<!ENTITY lol" + QByteArray::number(i) + " \""
                    + ("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
        return text + "]>\n";
    };
    const std::string expansion = "сущность раскрывается в текст длиннее допустимого";
    // Of 3000 characters each: 300 million characters in all.
    const QByteArray repeated = QByteArray("&lol3;").repeated(100000);
    struct Case
    {
        const char *what;
        QByteArray text;
        DocumentKind kind;
        std::string line;   // the refusal's place: its line
        std::string reason; // and, after the reader's column where it gives one, its reason
    };
    const std::string references = "в файле больше 1000 ссылок на сущности";
    const Case cases[] = {
        // The decision reads the text before it finds the section.
        {"in a text under another tag", laughs(9) + "<c>\n<s>&lol9;</s><v><sequence/></v></c>\n", DocumentKind::Unknown,
         "Строка 15", expansion},
        {"in an attribute under another tag", laughs(9) + "<c x=\"&lol9;\"><v><sequence/></v></c>\n",
         DocumentKind::Unknown, "Строка 14", expansion},
        // A section's content decides before the text is read.
        {"in a text under the root's tag", laughs(9) + "<T><v><sequence/></v>\n<s>&lol9;</s></T>\n", DocumentKind::Of,
         "Строка 15", expansion},
        {"repeated in a text under another tag", laughs(3) + "<c>\n<s>" + repeated + "</s><v><sequence/></v></c>\n",
         DocumentKind::Unknown, "Строка 9", references},
        {"repeated in a text under the root's tag", laughs(3) + "<T>\n<s>" + repeated + "</s></T>\n",
         DocumentKind::Unknown, "Строка 9", references},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/laughs.zorcfg");
    T probe;
    std::string unmeasured;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.text);
        const zor::test::PeakGrowth growth;
        const DocumentKind kind = document_kind(c.text, *probe.metaobject());
        T t;
        ConfFile f(&t);
        const std::string message = message_of([&] { f.load(path.toStdString()); });
        const qint64 grown = growth.kb();
        EXPECT_EQ(kind, c.kind);
        const std::string first = "Файл " + path.toStdString() + " повреждён или не является файлом конфигурации.\n";
        EXPECT_EQ(message.substr(0, first.size() + c.line.size()), first + c.line) << message;
        EXPECT_GE(message.size(), c.reason.size());
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.reason.size())), c.reason) << message;
        if (grown < 0) {
            unmeasured = growth.why();
        } else {
            EXPECT_LT(grown, kMemoryGrowthKb);
        }
    }
    if (!unmeasured.empty())
        GTEST_SKIP() << unmeasured;
}

TEST(IoConfFile, AFailedSaveLeavesThePreviousFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/config.zorcfg");
    Bag small;
    fill(small, 1);
    ConfFile f(&small);
    f.save_as(path.toStdString());
    const QByteArray previous = read_bytes(path);

    Bag big;
    fill(big, 20000); // a file far larger than the limit below
    ConfFile g(&big);
    {
        FileSizeLimit limit(4096);
        EXPECT_THROW(g.save_as(path.toStdString()), QFileError);

        DOMArchive quiet; // the status form reports it too
        quiet.serialize(&big);
        const int status = quiet.write_file(path.toStdString());
        EXPECT_GE(status, 1);
        EXPECT_LE(status, 14);
    }
    EXPECT_EQ(read_bytes(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.zorcfg"})
        << "no temporary file left behind";

    Bag r;
    ConfFile(&r).load(path.toStdString());
    EXPECT_EQ(r.nums, small.nums);
}

// The workbench saves at every start and every "Применить", mostly without a
// change: a file that already holds the bytes is left alone, time stamp and
// all; any other file is replaced.
TEST(IoConfFile, ASaveOfTheBytesOnDiskLeavesTheFileAlone)
{
    const std::vector<SecondSave> cases = {
        {"unchanged", [](Bag &, const QString &) {}, false},
        {"a field changed", [](Bag &b, const QString &) { b.inner = U(99); }, true},
        {"the file's last byte differs",
         [](Bag &, const QString &path) { tamper(path, [](QByteArray &b) { b[b.size() - 1] = 'x'; }); }, true},
        {"the file holds more", [](Bag &, const QString &path) { tamper(path, [](QByteArray &b) { b += ' '; }); },
         true},
        {"the file holds less", [](Bag &, const QString &path) { tamper(path, [](QByteArray &b) { b.chop(1); }); },
         true},
    };
    for (const SecondSave &c : cases)
        expect_second_save(c, [](Bag &b) { fill(b, 6); });
}

// A save holds a piece of the text at a time: it compares the pieces with
// the file while they agree and writes a new file from the first difference,
// starting with the bytes that agreed.  Differences at either side of a
// piece's end, files longer and shorter, a missing file.
TEST(IoConfFile, ALargeFileIsComparedAndReplacedAPieceAtATime)
{
    constexpr int kPiece = 256 * 1024;
    const auto flip = [](int at) {
        return [at](Bag &, const QString &path) {
            tamper(path, [at](QByteArray &b) {
                const int i = at < 0 ? b.size() + at : at;
                b[i] = b[i] == 'x' ? 'y' : 'x';
            });
        };
    };
    const std::vector<SecondSave> cases = {
        {"unchanged", [](Bag &, const QString &) {}, false},
        {"the first string changed", [](Bag &b, const QString &) { b.strs.front() += "!"; }, true},
        {"a string in the middle changed", [](Bag &b, const QString &) { b.strs[7500] = "changed"; }, true},
        {"the last string changed", [](Bag &b, const QString &) { b.strs.back().pop_back(); }, true},
        {"the file's first byte differs", flip(0), true},
        {"the last byte of the file's first piece differs", flip(kPiece - 1), true},
        {"the first byte of the file's second piece differs", flip(kPiece), true},
        {"the file's last byte differs", flip(-1), true},
        {"the file holds more", [](Bag &, const QString &path) { tamper(path, [](QByteArray &b) { b += ' '; }); },
         true},
        {"the file holds less", [](Bag &, const QString &path) { tamper(path, [](QByteArray &b) { b.chop(1); }); },
         true},
        {"the file holds its first piece only",
         [](Bag &, const QString &path) { tamper(path, [](QByteArray &b) { b.truncate(kPiece); }); }, true},
        {"the file is gone", [](Bag &, const QString &path) { QFile::remove(path); }, true},
    };
    {
        Bag b;
        fill_large(b, 8);
        ASSERT_GT(dom_text(b).size(), 2 * kPiece + 100);
    }
    for (const SecondSave &c : cases)
        expect_second_save(c, [](Bag &b) { fill_large(b, 8); });
}

// A large file fails to be written either while its new text is written or
// while the bytes that agreed with the old file are copied over.
TEST(IoConfFile, AFailedSaveOfALargeFileLeavesThePreviousFileIntact)
{
    const std::vector<std::pair<const char *, std::function<void(Bag &)>>> changes = {
        {"the first string changed", [](Bag &b) { b.strs.front() += "!"; }},
        {"the last string changed", [](Bag &b) { b.strs.back() += "!"; }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/config.zorcfg");
        Bag b;
        fill_large(b, 9);
        ConfFile f(&b);
        f.save_as(path.toStdString());
        const QByteArray previous = read_bytes(path);
        change(b);
        {
            FileSizeLimit limit(rlim_t(previous.size() / 2));
            ASSERT_TRUE(limit.ok());
            EXPECT_THROW(f.save(), QFileError);
            DOMArchive quiet; // the status form reports it too
            quiet.indent = 0;
            const int status = quiet.write_file(path.toStdString(), &b);
            EXPECT_GE(status, 1);
            EXPECT_LE(status, 14);
        }
        EXPECT_EQ(read_bytes(path), previous);
        EXPECT_EQ(files_in(dir.path()), QStringList{"config.zorcfg"}) << "no temporary file left behind";
        f.save();
        EXPECT_EQ(read_bytes(path), dom_text(b));
    }
}

TEST(IoConfFile, FileNameIsACopy)
{
    T t;
    ConfFile f(&t);
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/a.zorcfg")).toStdString();
    f.save_as(path);
    std::string name = f.file_name();
    name += "x";
    EXPECT_EQ(f.file_name(), path);
}

namespace {

std::string changed_text(const QString &path)
{
    return QString::fromUtf8("Файл %1 изменила другая программа после того, как это рабочее место его загрузило или "
                             "сохранило.")
        .arg(path)
        .toStdString();
}

// Another program's save over path: a new file of the same size renamed
// over it, dated as the old one was (only the inode tells).
void replace_alike(const QString &path)
{
    const QByteArray bytes = read_bytes(path);
    const QDateTime time = QFileInfo(path).lastModified();
    const QString other = path + QStringLiteral(".other");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
}

} // namespace

// A save under the name loaded or last saved replaces only the file this
// holder loaded or last saved there: one another program wrote or
// replaced since is refused (FileChanged, naming it) and left as it is,
// unless the save is told to replace it.  Its own saves, a save under
// another name and a file gone since pass.
TEST(IoConfFile, ASaveOverAnotherProgramsChangeIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/config.zorcfg");
    Bag b;
    fill(b, 6);
    ConfFile(&b).save_as(path.toStdString());
    Bag loaded;
    ConfFile f(&loaded);
    f.load(path.toStdString());
    loaded.inner = U(41);
    f.save();
    loaded.inner = U(42);
    f.save();
    EXPECT_EQ(read_bytes(path), dom_text(loaded));

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"written over", [&] { tamper(path, [](QByteArray &bytes) { bytes += ' '; }); }},
        {"replaced by a file alike", [&] { replace_alike(path); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.first);
        change.second();
        const QByteArray theirs = read_bytes(path);
        loaded.inner = U(43);
        EXPECT_EQ(message_of([&] { f.save(); }), changed_text(path));
        EXPECT_EQ(read_bytes(path), theirs);
        EXPECT_EQ(message_of([&] { f.save_as(path.toStdString()); }), changed_text(path));
        EXPECT_EQ(read_bytes(path), theirs);
        f.save(ConfFile::Replace::Anyway);
        EXPECT_EQ(read_bytes(path), dom_text(loaded));
        loaded.inner = U(44);
        f.save();
        EXPECT_EQ(read_bytes(path), dom_text(loaded));
    }

    // Gone: nothing to lose.
    ASSERT_TRUE(QFile::remove(path));
    f.save();
    EXPECT_EQ(read_bytes(path), dom_text(loaded));
    // Another name is the operator's choice.
    const QString other = dir.path() + QStringLiteral("/other.zorcfg");
    ASSERT_TRUE(QFile::copy(path, other));
    tamper(other, [](QByteArray &bytes) { bytes += ' '; });
    f.save_as(other.toStdString());
    EXPECT_EQ(read_bytes(other), dom_text(loaded));
}

namespace {

// Another name of a file: a link to it, or a path through "..".
struct OtherName
{
    const char *name;
    const char *loaded;
    const char *saved;
};

} // namespace

// A save to the file loaded under another of its names (the link it was
// loaded through, that link's target, a path through "..") is a save to
// that file: another program's change to it is refused as under the loaded
// name, nothing written, and the remembered name stays.
TEST(IoConfFile, EveryNameOfTheFileKeepsAnotherProgramsChange)
{
    const std::vector<OtherName> names = {
        {"the link's target", "link.zorcfg", "real/conf.zorcfg"},
        {"a link to it", "real/conf.zorcfg", "link.zorcfg"},
        {"a path through ..", "real/conf.zorcfg", "real/../real/conf.zorcfg"},
        {"the target through .. of a link", "link.zorcfg", "real/../real/conf.zorcfg"},
    };
    for (const OtherName &n : names) {
        SCOPED_TRACE(n.name);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real/conf.zorcfg"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
        ASSERT_TRUE(QFile::link(QStringLiteral("real/conf.zorcfg"), dir.filePath(QStringLiteral("link.zorcfg"))));
        const std::string loaded = dir.filePath(QString::fromUtf8(n.loaded)).toStdString();
        const std::string saved = dir.filePath(QString::fromUtf8(n.saved)).toStdString();
        Bag b;
        fill(b, 3);
        ConfFile(&b).save_as(real.toStdString());
        ConfFile f(&b);
        f.load(loaded);

        tamper(real, [](QByteArray &bytes) { bytes += ' '; });
        const QByteArray theirs = read_bytes(real);
        b.inner = U(77);
        EXPECT_EQ(message_of([&] { f.save_as(saved); }), changed_text(QString::fromStdString(saved)));
        EXPECT_EQ(read_bytes(real), theirs);
        EXPECT_EQ(f.file_name(), loaded);
        EXPECT_EQ(message_of([&] { f.save(); }), changed_text(QString::fromStdString(loaded)));
        EXPECT_EQ(read_bytes(real), theirs);

        f.save_as(saved, ConfFile::Replace::Anyway);
        EXPECT_EQ(read_bytes(real), dom_text(b));
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.zorcfg"))).isSymLink());
        // Its own save is no one else's change, under either name.
        b.inner = U(78);
        f.save_as(loaded);
        EXPECT_EQ(read_bytes(real), dom_text(b));
    }
}

namespace {

struct timespec changeTimeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return st.st_ctim;
}

bool later(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Waits until the file system's clock, which moves in steps of some
// milliseconds, has moved past time (a file's change time): a change made
// then moves that file's change time.  False when it does not move.
bool clockPast(const QString &folder, const struct timespec &time)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("probe"));
    QElapsedTimer waited;
    waited.start();
    do {
        write_bytes(probe, "x");
    } while (!later(changeTimeOf(probe), time) && waited.elapsed() < 10000);
    const bool past = later(changeTimeOf(probe), time);
    QFile::remove(probe);
    return past;
}

// The closing tag's first letter in the other case: the same size, other
// content.
void flipALetterInPlace(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int letter = bytes.lastIndexOf("</") + 2;
    ASSERT_TRUE(QChar(bytes.at(letter)).isLetter());
    bytes[letter] = char(bytes.at(letter) ^ 0x20);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// An editor that rewrites the file in place (the same inode, the same size)
// and sets its modification time back leaves every mark but the change
// time, which no program can set: the save sees the change all the same.
TEST(IoConfFile, ARewriteInPlaceWithItsTimeSetBackIsSeen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.zorcfg"));
    Bag b;
    fill(b, 4);
    ConfFile f(&b);
    f.save_as(path.toStdString());
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The rewrite comes once the clock has moved past the save.
    ASSERT_TRUE(clockPast(dir.path(), before.st_ctim));
    flipALetterInPlace(path);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    const QByteArray theirs = read_bytes(path);
    ASSERT_NE(theirs, dom_text(b));

    b.inner = U(5);
    EXPECT_EQ(message_of([&] { f.save(); }), changed_text(path));
    EXPECT_EQ(read_bytes(path), theirs);
}

namespace {

// A change to a file that moves its change time: of its rights, its owner,
// its links, or (changesContent) of its bytes in place along with its
// rights, the modification time set back.
struct ChangeTimeMoved
{
    const char *name;
    bool changesContent;
    std::function<void(const QString &path)> apply;
};

void setBack(const QString &path, const struct stat &before)
{
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// A change of the file's rights or owner, or a new hard link to it (beside
// it or in another folder; one another program then saved through, which
// takes the name from it), moves its change time and nothing else: the
// next save, after the load as after a save, asks nothing and writes.  Its
// content still tells: bytes changed in place along with the rights, the
// modification time set back, are another program's change.
TEST(IoConfFile, AChangeOfRightsOwnerOrLinksAloneIsNoChange)
{
    const auto name = [](const QString &path) { return QFile::encodeName(path); };
    const std::vector<ChangeTimeMoved> changes = {
        {"its rights", false, [&](const QString &path) { ASSERT_EQ(::chmod(name(path).constData(), 0600), 0); }},
        {"its owner", false,
         [&](const QString &path) { ASSERT_EQ(::chown(name(path).constData(), ::getuid(), ::getgid()), 0); }},
        {"a hard link beside it", false,
         [&](const QString &path) { ASSERT_EQ(::link(name(path).constData(), name(path + ".link").constData()), 0); }},
        {"a hard link in another folder", false,
         [&](const QString &path) {
             const QString other = QFileInfo(path).dir().filePath(QStringLiteral("other"));
             ASSERT_TRUE(QDir().mkpath(other));
             ASSERT_EQ(::link(name(path).constData(), name(other + "/config.zorcfg").constData()), 0);
         }},
        // Another program's save through the link replaces the link's
        // file: the loaded one loses a name.
        {"a hard link saved through by another program", false,
         [&](const QString &path) {
             ASSERT_EQ(::link(name(path).constData(), name(path + ".link").constData()), 0);
             Bag theirs;
             fill(theirs, 5);
             ConfFile(&theirs).save_as((path + ".link").toStdString());
             struct stat linked;
             ASSERT_EQ(::stat(name(path).constData(), &linked), 0);
             ASSERT_EQ(linked.st_nlink, 1u);
         }},
        {"its bytes in place with its rights", true,
         [&](const QString &path) {
             struct stat before;
             ASSERT_EQ(::stat(name(path).constData(), &before), 0);
             flipALetterInPlace(path);
             setBack(path, before);
             ASSERT_EQ(::chmod(name(path).constData(), 0600), 0);
         }},
    };
    for (const bool afterLoad : {true, false}) {
        for (const ChangeTimeMoved &c : changes) {
            SCOPED_TRACE(std::string(c.name) + (afterLoad ? ", after the load" : ", after a save"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("config.zorcfg"));
            Bag b;
            fill(b, 2);
            ConfFile f(&b);
            if (afterLoad) {
                ConfFile(&b).save_as(path.toStdString());
                f.load(path.toStdString());
            } else {
                f.save_as(path.toStdString());
            }
            struct stat before;
            ASSERT_EQ(::stat(name(path).constData(), &before), 0);
            ASSERT_TRUE(clockPast(dir.path(), before.st_ctim));
            c.apply(path);
            struct stat after;
            ASSERT_EQ(::stat(name(path).constData(), &after), 0);
            ASSERT_TRUE(later(after.st_ctim, before.st_ctim));
            ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            const QByteArray there = read_bytes(path);

            b.inner = U(9);
            if (c.changesContent) {
                EXPECT_EQ(message_of([&] { f.save(); }), changed_text(path));
                EXPECT_EQ(read_bytes(path), there);
            } else {
                EXPECT_EQ(message_of([&] { f.save(); }), "(no exception)");
                EXPECT_EQ(read_bytes(path), dom_text(b));
            }
        }
    }
}
