// Save and load of a synthetic configuration-like graph of about 100 000
// objects: a root, 1 000 owned groups, 99 items in each.
#include "config.h"
#include "config_builders.h"
#include "conffile.h"
#include "serialization.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using qvo::io::IMetaobjectImpl;
using qvo::io::ISerializableImpl;
using qvo::io::Metafield;

struct Item : ISerializableImpl<Item>
{
    std::uint32_t address = 0;
    std::uint16_t count = 0;
    bool enabled = false;
    std::string name;
    void reset() override { *this = Item(); }
    Item() = default;
    Item(const Item &) = default;
    Item &operator=(const Item &) = default;
};

class Item_metaobject : public IMetaobjectImpl<Item>
{
public:
    Metafield<Item, std::uint32_t> address{&Item::address, "address", "%X"};
    Metafield<Item, std::uint16_t> count{&Item::count, "count"};
    Metafield<Item, bool> enabled{&Item::enabled, "enabled"};
    Metafield<Item, std::string> name{&Item::name, "name"};
    Item_metaobject() : IMetaobjectImpl("Item") { add_fields({&address, &count, &enabled, &name}); }
};
Item_metaobject *get_metaobject(Item *);

struct Group : ISerializableImpl<Group>
{
    std::uint32_t id = 0;
    std::vector<Item> items;
    void reset() override
    {
        id = 0;
        items.clear();
    }
};

class Group_metaobject : public IMetaobjectImpl<Group>
{
public:
    Metafield<Group, std::uint32_t> id{&Group::id, "id"};
    Metafield<Group, std::vector<Item>> items{&Group::items, "items"};
    Group_metaobject() : IMetaobjectImpl("Group") { add_fields({&id, &items}); }
};
Group_metaobject *get_metaobject(Group *);

struct Root : ISerializableImpl<Root>
{
    std::vector<Group *> groups;
    Root() = default;
    Root(const Root &) = delete;
    Root &operator=(const Root &) = delete;
    ~Root() override { reset(); }
    void reset() override
    {
        for (Group *g : groups)
            delete g;
        groups.clear();
    }
};

class Root_metaobject : public IMetaobjectImpl<Root>
{
public:
    Metafield<Root, std::vector<Group *>> groups{&Root::groups, "groups"};
    Root_metaobject() : IMetaobjectImpl("Root") { add_fields({&groups}); }
};
Root_metaobject *get_metaobject(Root *);

QVO_IO_DEFINE_METAOBJECT(Item)
QVO_IO_DEFINE_METAOBJECT(Group)
QVO_IO_DEFINE_METAOBJECT(Root)

constexpr int kGroups = 1000;
constexpr int kItems = 99;

void build(Root &root)
{
    root.reset();
    for (int g = 0; g < kGroups; ++g) {
        auto *group = new Group;
        group->id = std::uint32_t(g);
        for (int i = 0; i < kItems; ++i) {
            Item item;
            item.address = std::uint32_t(g * 1000 + i) * 2654435761u;
            item.count = std::uint16_t(i);
            item.enabled = (i & 1) != 0;
            item.name = "item-" + std::to_string(g) + "-" + std::to_string(i);
            group->items.push_back(item);
        }
        root.groups.push_back(group);
    }
}

constexpr double kObjects = 1.0 + kGroups + double(kGroups) * kItems;

void BM_Save(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/big.zorcfg")).toStdString();
    Root root;
    build(root);
    qvo::io::ConfFile file(&root);
    for (auto _ : state)
        file.save_as(path);
    state.counters["objects"] = kObjects;
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
    state.counters["objects_per_s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/big.zorcfg")).toStdString();
    {
        Root root;
        build(root);
        qvo::io::ConfFile(&root).save_as(path);
    }
    Root loaded;
    qvo::io::ConfFile file(&loaded);
    for (auto _ : state)
        file.load(path);
    if (loaded.groups.size() != std::size_t(kGroups) || loaded.groups.back()->items.size() != std::size_t(kItems))
        state.SkipWithError("graph read back incompletely");
    state.counters["objects"] = kObjects;
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
    state.counters["objects_per_s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Writes xml as the whole file at path; false when it could not.
bool write_whole(const QString &path, const std::string &xml)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(xml.data(), qint64(xml.size())) == qint64(xml.size());
}

// A file of range(0) megabytes that is one element with a flood of short
// attributes (range(1) 0) or one attribute with a single long value (1): how
// long the refusal takes.  Before the tag scan the flood took time growing
// with the square of its size (about 100 s for 10 MB).
void BM_RefuseOversizedTag(benchmark::State &state)
{
    const std::size_t bytes = std::size_t(state.range(0)) * 1000 * 1000;
    std::string xml = "<Root";
    if (state.range(1) == 0) {
        for (int i = 0; xml.size() < bytes; ++i)
            xml += " a" + std::to_string(i) + "=\"1\"";
    } else {
        xml += " id=\"" + std::string(bytes, 'x') + "\"";
    }
    xml += "/>";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/hostile.zorcfg");
    if (!write_whole(path, xml)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    Root root;
    qvo::io::ConfFile file(&root);
    for (auto _ : state) {
        try {
            file.load(path.toStdString());
            state.SkipWithError("the file was accepted");
            return;
        } catch (const std::runtime_error &) {}
    }
    state.counters["file_bytes"] = double(xml.size());
}
BENCHMARK(BM_RefuseOversizedTag)->ArgsProduct({{1, 10, 20}, {0, 1}})->Unit(benchmark::kMillisecond);

// A file of range(0) megabytes of empty elements "<x/>" under one root: how
// long the load or the refusal takes.  Up to 8 MB (two million elements) the
// tree is built and the file loaded into an empty root; past that it is
// refused after the scan has counted two million elements.
void BM_LoadDense(benchmark::State &state)
{
    const std::size_t bytes = std::size_t(state.range(0)) * 1000 * 1000;
    std::string xml = "<Root>\n";
    xml.reserve(bytes + 16);
    while (xml.size() + 4 <= bytes - 8)
        xml += "<x/>";
    xml += "\n</Root>";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/dense.zorcfg");
    if (!write_whole(path, xml)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    Root root;
    qvo::io::ConfFile file(&root);
    bool refused = false;
    for (auto _ : state) {
        try {
            file.load(path.toStdString());
        } catch (const std::runtime_error &) {
            refused = true;
        }
    }
    state.counters["file_bytes"] = double(xml.size());
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_LoadDense)->Arg(2)->Arg(7)->Arg(20)->Unit(benchmark::kMillisecond);

// The fullest configuration the program makes (31 terminals with every
// response, 2000 messages; 12.4 MB), loaded from its file.
void BM_LoadMaximalConfiguration(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/max.zorcfg")).toStdString();
    {
        zor::device::Config config;
        modeltest::fill_maximal(config);
        qvo::io::ConfFile(&config).save_as(path);
    }
    zor::device::Config config;
    qvo::io::ConfFile file(&config);
    for (auto _ : state)
        file.load(path);
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
    state.counters["messages"] = double(config.bc.messages.size());
}
BENCHMARK(BM_LoadMaximalConfiguration)->Unit(benchmark::kMillisecond);

} // namespace bench
