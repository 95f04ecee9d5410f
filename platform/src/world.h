// The simulated world: instruments, the handle registry, journal and faults.
#pragma once

#include <platform/sim.h>

#include <array>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorsim {
namespace detail {

struct Instrument
{
    InstrumentInfo info;
    std::array<std::shared_ptr<Module>, 4> modules; // positions 1..4
};

enum class Kind { ResourceManager, Instrument, Carrier, Mezzanine, FindList };

// One open handle.  Instrument and carrier sessions are VISA sessions.
struct Object
{
    Kind kind = Kind::ResourceManager;
    ViObject handle = 0;
    ViObject parent = 0; // resource manager of a session or find list; carrier of a mezzanine
    std::shared_ptr<Instrument> instrument;
    ViAttrState userData = 0;
    // VISA session linked to a mezzanine session (KARBASE_ATTR_LINK_SESSION)
    ViObject linkedMezzanine = 0;
    // mezzanine session
    unsigned position = 0;
    std::shared_ptr<Module> module; // null for an empty position
    ViAttrState context = 0;
    ViAttrState driverMode = 0;
    ViObject link = 0;
    // find list
    std::vector<std::string> found;
    size_t next = 0;
};

struct CallRule
{
    std::string function;
    unsigned nth = 1;
    ViStatus status = VI_ERROR_SYSTEM_ERROR;
    bool andLater = false;
    unsigned seen = 0;
};

struct OffsetRule
{
    uint32_t offset = 0;
    ViStatus status = VI_ERROR_SYSTEM_ERROR;
    Access access = Access::Any;
};

struct Topology
{
    std::vector<InstrumentInfo> instruments;
    std::vector<CallRule> callRules;
    std::vector<OffsetRule> offsetRules;
};

// Parses a topology text; on failure *error says where and why.
bool parseTopology(const std::string &text, Topology *topology, std::string *error);
// Canonical form of a resource name for comparison; empty when malformed.
std::string canonicalResource(const std::string &name);

class Journal
{
public:
    Journal();
    ~Journal();
    void record(JournalEntry entry);
    std::vector<JournalEntry> snapshot();
    void clear();
    void setEnabled(bool enabled);
    void setCapacity(size_t entries);
    uint64_t dropped();

private:
    // Guards every member below, the sink's writes included: entries are
    // recorded from every thread that calls the platform.
    std::mutex mutex_;
    std::deque<JournalEntry> entries_;
    size_t capacity_;
    uint64_t dropped_ = 0;
    uint64_t sequence_ = 0;
    bool enabled_ = true;
    std::FILE *sink_ = nullptr;
};

class Faults
{
public:
    // Counts the call; the status to fail it with, or 0.
    ViStatus onCall(const char *function);
    ViStatus onAccess(uint32_t offset, bool write);
    void add(CallRule rule);
    void add(OffsetRule rule);
    void clear();

private:
    // Guards both rule lists and their counters: calls come from any thread.
    std::mutex mutex_;
    std::vector<CallRule> calls_;
    std::vector<OffsetRule> offsets_;
};

class World
{
public:
    static World &instance();

    // Replaces instruments, handles, faults and journal contents.
    void rebuild(const Topology &topology, const std::string &error);

    std::mutex mutex; // guards the members below
    std::vector<std::shared_ptr<Instrument>> instruments;
    std::string topologyError;
    std::unordered_map<ViObject, std::shared_ptr<Object>> objects;

    // With the lock held:
    ViObject addLocked(std::shared_ptr<Object> object);
    std::shared_ptr<Object> findLocked(ViObject handle) const;
    std::shared_ptr<Instrument> instrumentLocked(const std::string &resource, ViStatus *status) const;
    // Closes the object and everything opened through it.
    void closeLocked(ViObject handle);
    // The mezzanine session a handle stands for (itself or through a link).
    std::shared_ptr<Object> mezzanineLocked(ViObject handle) const;

    Journal journal;
    Faults faults;

private:
    World();
    ViObject nextHandle = 0x00010001;
};

// Journal helpers for the API entry points.
void logCall(const char *function, ViSession session, std::initializer_list<uint64_t> arguments, ViStatus status,
             const char *text = nullptr);
void logAccess(bool write, ViSession session, uint32_t offset, uint16_t value, ViStatus status);

// Windows-1251 form of a UTF-8 text (Cyrillic, ASCII and a few signs).
std::string toCp1251(const char *utf8);

} // namespace detail
} // namespace zorsim
