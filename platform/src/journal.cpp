// Journal of carrier and VISA calls, and the fault rules.
#include "world.h"

#include <cinttypes>
#include <cstdlib>

namespace zorsim {
namespace detail {

namespace {
constexpr size_t kJournalCapacity = 200000; // bounds memory in long program runs
}

// ZOR_SIM_JOURNAL names a file that mirrors the journal; an unset or empty variable means none.
// Mode "w" discards what the file held. If it can't be opened, sink_ stays null and entries are
// kept in memory only.
Journal::Journal() : capacity_(kJournalCapacity)
{
    if (const char *path = std::getenv("ZOR_SIM_JOURNAL"); path && *path) {
        sink_ = std::fopen(path, "w");
        if (!sink_)
            std::fprintf(stderr, "zor platform: cannot write journal file '%s'\n", path);
    }
}

Journal::~Journal()
{
    if (sink_)
        std::fclose(sink_);
}

// The number is given under the same lock as the file write and the append, so numbers, file lines
// and queue order agree across threads. While recording is disabled no number is used up, so a
// pause leaves no gap in the sequence.
void Journal::record(JournalEntry entry)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (!enabled_)
        return;
    entry.sequence = ++sequence_;
    if (sink_) {
        // Written as it happens, so a program that ends abruptly still leaves
        // everything up to its last call.
        std::fprintf(sink_, "%s\n", formatJournalEntry(entry).c_str());
        std::fflush(sink_);
    }
    // The entry is moved from here, so the file line has to be formatted before this point.
    entries_.push_back(std::move(entry));
    // The oldest entries go first: with capacity 3 and entries 5, 6, 7 held, adding 8 drops 5 and
    // raises dropped_ by one. With capacity 0 the new entry itself is dropped and counted.
    while (entries_.size() > capacity_) {
        entries_.pop_front();
        ++dropped_;
    }
}

void Journal::setCapacity(size_t entries)
{
    std::lock_guard<std::mutex> guard(mutex_);
    capacity_ = entries;
    while (entries_.size() > capacity_) {
        entries_.pop_front();
        ++dropped_;
    }
}

uint64_t Journal::dropped()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return dropped_;
}

std::vector<JournalEntry> Journal::snapshot()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return std::vector<JournalEntry>(entries_.begin(), entries_.end());
}

// sequence_ runs on, so entries recorded after a clear still have numbers higher than those before
// it.
void Journal::clear()
{
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.clear();
    dropped_ = 0;
}

void Journal::setEnabled(bool enabled)
{
    std::lock_guard<std::mutex> guard(mutex_);
    enabled_ = enabled;
}

// Each rule for this function counts the call, even after an earlier rule has set the result, so
// the counts stay right for later calls. When several fire at once, the one added first decides.
ViStatus Faults::onCall(const char *function)
{
    std::lock_guard<std::mutex> guard(mutex_);
    ViStatus result = VI_SUCCESS;
    for (auto &rule : calls_) {
        if (rule.function != function)
            continue;
        ++rule.seen;
        // With nth 3, calls 1 and 2 pass and call 3 gets the status; call 4 passes again unless
        // andLater is set.
        if (result == VI_SUCCESS && (rule.seen == rule.nth || (rule.andLater && rule.seen > rule.nth)))
            result = rule.status;
    }
    return result;
}

// Offset rules keep no count: a match fails each such access until the rules are cleared. The
// first matching rule in order of adding decides.
ViStatus Faults::onAccess(uint32_t offset, bool write)
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto &rule : offsets_) {
        if (rule.offset != offset)
            continue;
        if (rule.access == Access::Any || (rule.access == Access::Write) == write)
            return rule.status;
    }
    return VI_SUCCESS;
}

void Faults::add(CallRule rule)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Counting starts when the rule is added; calls made earlier don't count towards nth.
    rule.seen = 0;
    calls_.push_back(std::move(rule));
}

void Faults::add(OffsetRule rule)
{
    std::lock_guard<std::mutex> guard(mutex_);
    offsets_.push_back(rule);
}

void Faults::clear()
{
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.clear();
    offsets_.clear();
}

} // namespace detail

using detail::World;

std::vector<JournalEntry> journal()
{
    return World::instance().journal.snapshot();
}

void clearJournal()
{
    World::instance().journal.clear();
}

uint64_t journalDropped()
{
    return World::instance().journal.dropped();
}

void setJournalCapacity(size_t entries)
{
    World::instance().journal.setCapacity(entries);
}

void setJournalEnabled(bool enabled)
{
    World::instance().journal.setEnabled(enabled);
}

// Gives one line without a newline, such as 12 write16 0x00000005 offset=34 value=0x0801 ->
// 0x00000000. Calls show the function name, session, quoted text if there is one, and arguments in
// hex.
std::string formatJournalEntry(const JournalEntry &entry)
{
    // Holds only the numeric pieces, whose length is bounded; names and text of any length are
    // appended to line directly.
    char buffer[128];
    std::string line;
    std::snprintf(buffer, sizeof buffer, "%" PRIu64 " ", entry.sequence);
    line += buffer;
    if (entry.kind != JournalEntry::Call) {
        std::snprintf(buffer, sizeof buffer, "%s 0x%08X offset=%u value=0x%04X",
                      entry.kind == JournalEntry::Write16 ? "write16" : "read16", static_cast<unsigned>(entry.session),
                      static_cast<unsigned>(entry.offset), static_cast<unsigned>(entry.value));
        line += buffer;
    } else {
        line += entry.function;
        std::snprintf(buffer, sizeof buffer, " 0x%08X", static_cast<unsigned>(entry.session));
        line += buffer;
        if (!entry.text.empty())
            line += " \"" + entry.text + "\"";
        for (uint64_t argument : entry.arguments) {
            std::snprintf(buffer, sizeof buffer, " 0x%" PRIX64, argument);
            line += buffer;
        }
    }
    std::snprintf(buffer, sizeof buffer, " -> 0x%08X", static_cast<unsigned>(entry.status));
    line += buffer;
    return line;
}

bool dumpJournal(const std::string &path)
{
    // Works on a copy, so other threads can go on recording while the file is written.
    const auto entries = journal();
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    bool ok = true;
    for (const auto &entry : entries)
        if (std::fprintf(file, "%s\n", formatJournalEntry(entry).c_str()) < 0)
            ok = false;
    // Buffered output may reach the disk only here, so a failed close also means an incomplete
    // file.
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}

void failCall(const std::string &function, unsigned nth, ViStatus status, bool andLater)
{
    detail::CallRule rule;
    rule.function = function;
    // seen is already 1 at the first comparison, so an nth of 0 without andLater would never
    // match; it is taken as the first call.
    rule.nth = nth == 0 ? 1 : nth;
    rule.status = status;
    rule.andLater = andLater;
    World::instance().faults.add(rule);
}

void failOffset(uint32_t offset, ViStatus status, Access access)
{
    detail::OffsetRule rule;
    rule.offset = offset;
    rule.status = status;
    rule.access = access;
    World::instance().faults.add(rule);
}

void clearFaults()
{
    World::instance().faults.clear();
}

} // namespace zorsim
