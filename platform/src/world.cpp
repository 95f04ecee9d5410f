// The simulated world and the test API that reaches into it.
#include "world.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zorsim {
namespace detail {

namespace {

const char kDefaultTopology[] =
    "# One VXI carrier with the bus-interface mezzanine at position 1.\n"
    "instrument VXI0::5::INSTR interface=0 crate=0 slot=5 la=5 manufacturer=0x0FF6 model=0x0177 "
    "mezzanines=3--- revision=1\n";

std::shared_ptr<Instrument> makeInstrument(const InstrumentInfo &info)
{
    auto instrument = std::make_shared<Instrument>();
    instrument->info = info;
    // Index p stands for position p + 1, and a zero entry leaves a null module there, which users
    // of the array have to check for.
    for (unsigned p = 0; p < 4; ++p) {
        if (!info.mezzanines[p])
            continue;
        auto module = std::make_shared<Module>(info.mezzanines[p], info.revision);
        // Only a mezzanine of type '3' is given a bus engine; the others are plain modules.
        if (info.mezzanines[p] == '3')
            module->setEngine(createBusEngine(*module));
        instrument->modules[p] = module;
    }
    return instrument;
}

bool readFile(const std::string &path, std::string *text, std::string *error)
{
    // Binary mode hands the parser the bytes as they are in the file, without line-end
    // translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read topology file '" + path + "'";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// The topology the environment asks for: the file of ZOR_SIM_TOPOLOGY or the
// default one.
void buildFromEnvironment(World &world)
{
    Topology topology;
    std::string error;
    const char *path = std::getenv("ZOR_SIM_TOPOLOGY");
    std::string text = kDefaultTopology;
    bool ok = true;
    // A variable that is set but empty counts as unset and selects the default topology.
    if (path && *path) {
        ok = readFile(path, &text, &error);
        if (!ok)
            error = "zor platform: " + error;
    }
    if (ok && !parseTopology(text, &topology, &error)) {
        error = std::string("zor platform: topology file '") + (path ? path : "") + "': " + error;
        ok = false;
    }
    // A failed parse may have filled the topology in part, so it is replaced by an empty one. The
    // message goes to stderr and into the world, where viOpenDefaultRM turns it into
    // VI_ERROR_INV_SETUP.
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        topology = Topology();
    }
    world.rebuild(topology, ok ? std::string() : error);
}

} // namespace

World::World() {}

World &World::instance()
{
    // Never destroyed: the driver library's own static objects close their
    // sessions during process exit, after any static of ours would be gone.
    static World *world = [] {
        // The world is passed on by reference because the static is still being initialised: code
        // reached from buildFromEnvironment must not call instance(), which would re-enter that
        // initialisation.
        auto *w = new World();
        buildFromEnvironment(*w);
        return w;
    }();
    return *world;
}

void World::rebuild(const Topology &topology, const std::string &error)
{
    // Keeps the old instruments alive until their modules have been shut down below, after the
    // lock is released.
    std::vector<std::shared_ptr<Instrument>> old;
    {
        std::lock_guard<std::mutex> guard(mutex);
        old.swap(instruments);
        // Every open handle becomes invalid here. nextHandle is not reset, so the numbers go on
        // from where they were and a stale handle is not soon taken for a new object.
        objects.clear();
        for (const auto &info : topology.instruments)
            instruments.push_back(makeInstrument(info));
        topologyError = error;
    }
    // Stop the old modules' workers outside the world lock.
    for (auto &instrument : old)
        for (auto &module : instrument->modules)
            if (module)
                module->shutdown();
    // The faults and the journal have mutexes of their own, so they are replaced outside the world
    // lock.
    faults.clear();
    for (const auto &rule : topology.callRules)
        faults.add(rule);
    for (const auto &rule : topology.offsetRules)
        faults.add(rule);
    journal.clear();
}

ViObject World::addLocked(std::shared_ptr<Object> object)
{
    object->handle = nextHandle++;
    // Zero means "none" in parent, link and linkedMezzanine, so it must not be given out when the
    // counter wraps.
    if (nextHandle == 0)
        nextHandle = 1;
    const ViObject handle = object->handle;
    objects[handle] = std::move(object);
    return handle;
}

std::shared_ptr<Object> World::findLocked(ViObject handle) const
{
    // The returned shared_ptr keeps the object alive even after its entry is erased, which
    // closeLocked relies on.
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second;
}

std::shared_ptr<Instrument> World::instrumentLocked(const std::string &resource, ViStatus *status) const
{
    const std::string wanted = canonicalResource(resource);
    if (wanted.empty()) {
        *status = VI_ERROR_INV_RSRC_NAME;
        return nullptr;
    }
    // Both sides are compared in canonical form, so different spellings of one resource match. If
    // two instruments share a name, the first one wins.
    for (const auto &instrument : instruments)
        if (canonicalResource(instrument->info.name) == wanted) {
            *status = VI_SUCCESS;
            return instrument;
        }
    *status = VI_ERROR_RSRC_NFOUND;
    return nullptr;
}

void World::closeLocked(ViObject handle)
{
    auto object = findLocked(handle);
    if (!object)
        return;
    // The entry goes first, while the local shared_ptr still holds the object. A later lookup of
    // the same handle finds nothing, so the recursion cannot close it twice.
    objects.erase(handle);
    switch (object->kind) {
    case Kind::ResourceManager:
    case Kind::Carrier: {
        // The children are collected before any is closed, because closeLocked erases from the map
        // this loop walks. Closing a manager thus closes its carriers, and each of those its
        // mezzanines.
        std::vector<ViObject> children;
        for (const auto &entry : objects)
            if (entry.second->parent == handle)
                children.push_back(entry.first);
        for (ViObject child : children)
            closeLocked(child);
        break;
    }
    case Kind::Mezzanine:
        // A link is stored on both sides, so whichever side closes clears the other's field.
        // Otherwise the survivor would keep the number of a closed handle.
        if (auto linked = findLocked(object->link))
            linked->linkedMezzanine = 0;
        break;
    case Kind::Instrument:
    case Kind::FindList:
        break;
    }
    if (object->linkedMezzanine)
        if (auto mezzanine = findLocked(object->linkedMezzanine))
            mezzanine->link = 0;
}

std::shared_ptr<Object> World::mezzanineLocked(ViObject handle) const
{
    auto object = findLocked(handle);
    if (!object)
        return nullptr;
    if (object->kind == Kind::Mezzanine)
        return object;
    // A VISA session linked to a mezzanine stands for it; without a link the result is null.
    if (object->linkedMezzanine)
        return findLocked(object->linkedMezzanine);
    return nullptr;
}

void logCall(const char *function, ViSession session, std::initializer_list<uint64_t> arguments, ViStatus status,
             const char *text)
{
    JournalEntry entry;
    entry.kind = JournalEntry::Call;
    entry.function = function;
    entry.session = session;
    entry.arguments.assign(arguments.begin(), arguments.end());
    if (text)
        entry.text = text;
    entry.status = status;
    // The journal locks itself, so the world lock is not needed for this call.
    World::instance().journal.record(std::move(entry));
}

void logAccess(bool write, ViSession session, uint32_t offset, uint16_t value, ViStatus status)
{
    JournalEntry entry;
    entry.kind = write ? JournalEntry::Write16 : JournalEntry::Read16;
    entry.function = write ? "karbase_m_out16" : "karbase_m_in16";
    entry.session = session;
    entry.offset = offset;
    entry.value = value;
    entry.status = status;
    World::instance().journal.record(std::move(entry));
}

} // namespace detail

// ------------------------------------------------------------- public API

using detail::World;

std::string defaultTopology()
{
    return detail::kDefaultTopology;
}

void resetWorld()
{
    World &world = World::instance();
    // The environment is read again each time, so a changed ZOR_SIM_TOPOLOGY takes effect here.
    detail::buildFromEnvironment(world);
}

bool loadTopology(const std::string &text, std::string *error)
{
    detail::Topology topology;
    std::string why;
    const bool ok = detail::parseTopology(text, &topology, &why);
    // A text that does not parse still replaces the world, with an empty one; the previous
    // instruments are not kept.
    if (!ok)
        topology = detail::Topology();
    World::instance().rebuild(topology, why);
    if (error)
        *error = why;
    return ok;
}

bool loadTopologyFile(const std::string &path, std::string *error)
{
    std::string text, why;
    if (!detail::readFile(path, &text, &why)) {
        // An unreadable file empties the world in the same way as a bad text, and the reason stays
        // available through topologyError().
        World::instance().rebuild(detail::Topology(), why);
        if (error)
            *error = why;
        return false;
    }
    return loadTopology(text, error);
}

std::string topologyError()
{
    World &world = World::instance();
    std::lock_guard<std::mutex> guard(world.mutex);
    return world.topologyError;
}

std::vector<InstrumentInfo> instruments()
{
    World &world = World::instance();
    std::lock_guard<std::mutex> guard(world.mutex);
    std::vector<InstrumentInfo> result;
    // The infos are copied under the lock, so the result stays valid after a later rebuild.
    for (const auto &instrument : world.instruments)
        result.push_back(instrument->info);
    return result;
}

std::shared_ptr<Module> module(const std::string &resource, unsigned position)
{
    World &world = World::instance();
    std::lock_guard<std::mutex> guard(world.mutex);
    ViStatus status;
    auto instrument = world.instrumentLocked(resource, &status);
    // Positions count from 1, so position 4 is modules[3]. An unknown resource, a position out of
    // range and an empty position all give null.
    if (!instrument || position < 1 || position > 4)
        return nullptr;
    return instrument->modules[position - 1];
}

std::shared_ptr<Module> moduleOf(ViSession session)
{
    World &world = World::instance();
    std::lock_guard<std::mutex> guard(world.mutex);
    // The session may be the mezzanine's own or a VISA session linked to it.
    auto mezzanine = world.mezzanineLocked(session);
    return mezzanine ? mezzanine->module : nullptr;
}

size_t openHandles()
{
    World &world = World::instance();
    std::lock_guard<std::mutex> guard(world.mutex);
    // Objects of every kind count, resource managers and find lists included.
    return world.objects.size();
}

} // namespace zorsim
