// The simulated module's two carrier channels.
//
// Channel 0 (module to host): the module collects 8-byte entries into a
// packet of eight; a full packet goes into the carrier buffer (as many packets
// as the buffer allocated with karbase_m_alloc holds) from which
// karbase_m_read_packet takes whole packets while the channel is started.  The
// hand-over bit of mez_cmd sends a partly filled packet padded with no-data
// entries.  Stop, reset and a new allocation drop everything pending.
//
// Channel 1 (host to module): a ring of 8-byte entries in a buffer allocated
// with karbase_m_alloc.  A started sub-block is applied to module memory, in
// order, by a worker thread; the channel reports busy until the last entry of
// the sub-block has been stored.
#include <platform/sim_module.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zorsim {

namespace {
constexpr uint32_t kDefaultInputBytes = 0x3C00000;
// Most entries the worker applies before it releases the mutex, which bounds how long other
// callers wait during a long sub-block.
constexpr uint32_t kWorkerChunk = 4096;

bool validChannel(unsigned channel)
{
    return channel <= 1;
}
} // namespace

void Module::FreeDeleter::operator()(void *p) const
{
    std::free(p);
}

ChannelSettings Module::channelSettings(unsigned channel) const
{
    auto guard = lock();
    return channels_[channel <= 1 ? channel : 1];
}

// ---------------------------------------------------------------- channel 0

size_t Module::inputCapacityLocked() const
{
    // Before any allocation the default size applies, so entries can be collected already, though
    // carrierReadPacket refuses to deliver them and a later carrierAlloc discards them. Only whole
    // packets count: with 64-byte packets, 640 bytes hold ten.
    const uint32_t bytes = channels_[0].allocBytes ? channels_[0].allocBytes : kDefaultInputBytes;
    return bytes / kPacketBytes;
}

// Returns false and counts a drop when the queue of full packets is at capacity, even if the
// partial packet still has room. This check keeps the later push_back within capacity.
bool Module::pushInput(uint32_t tag, uint32_t payload)
{
    auto guard = lock();
    if (sent_.size() >= inputCapacityLocked()) {
        ++droppedInputs_;
        return false;
    }
    // The partial packet is a flat array of words, tag at the even index and payload at the odd
    // one: entry 3 occupies words 6 and 7.
    partial_[2 * partialCount_] = tag;
    partial_[2 * partialCount_ + 1] = payload;
    if (++partialCount_ == kEntriesPerPacket) {
        sent_.push_back(partial_);
        partialCount_ = 0;
    }
    return true;
}

// The lock is held for the whole batch, so entries from other threads cannot land in between. A
// refused entry does not end the loop; each one adds to the drop counter.
size_t Module::pushInputs(const FifoEntry *entries, size_t count)
{
    auto guard = lock();
    size_t accepted = 0;
    for (size_t i = 0; i < count; ++i)
        if (pushInput(entries[i].tag, entries[i].payload))
            ++accepted;
    return accepted;
}

void Module::handOver()
{
    auto guard = lock();
    if (partialCount_ == 0)
        return;
    // With no room for another packet the partial entries are lost, and each of them is counted as
    // dropped.
    if (sent_.size() >= inputCapacityLocked()) {
        droppedInputs_ += partialCount_;
        partialCount_ = 0;
        return;
    }
    // Fills the unused slots so that the packet has full length: with three entries collected,
    // slots 3 to 7 become no-data entries. This also overwrites what an earlier packet left in
    // partial_.
    for (unsigned i = partialCount_; i < kEntriesPerPacket; ++i) {
        partial_[2 * i] = kNoDataTag;
        partial_[2 * i + 1] = 0;
    }
    sent_.push_back(partial_);
    partialCount_ = 0;
}

size_t Module::sentPackets() const
{
    auto guard = lock();
    return sent_.size();
}

size_t Module::partialEntries() const
{
    auto guard = lock();
    return partialCount_;
}

size_t Module::inputEntries() const
{
    auto guard = lock();
    return sent_.size() * kEntriesPerPacket + partialCount_;
}

uint64_t Module::droppedInputs() const
{
    auto guard = lock();
    return droppedInputs_;
}

// The caller holds the mutex. Entries discarded here are not added to droppedInputs_, which counts
// only losses from a full queue.
void Module::dropInputLocked()
{
    sent_.clear();
    partialCount_ = 0;
}

// Takes up to n whole packets, oldest first. An allocated but stopped channel, or an empty queue,
// yields VI_SUCCESS with zero delivered, so callers must look at the count. A null buffer is
// accepted only when n is 0.
ViStatus Module::carrierReadPacket(uint32_t n, void *buffer, uint32_t *delivered)
{
    if (!delivered || (n > 0 && !buffer))
        return VI_ERROR_INV_PARAMETER;
    auto guard = lock();
    if (channels_[0].allocBytes == 0)
        return KARBASE_ERROR_NOT_ALLOCATED;
    uint32_t m = 0;
    if (channels_[0].started) {
        auto *out = static_cast<unsigned char *>(buffer);
        while (m < n && !sent_.empty()) {
            std::memcpy(out + static_cast<size_t>(m) * kPacketBytes, sent_.front().data(), kPacketBytes);
            sent_.pop_front();
            ++m;
        }
    }
    *delivered = m;
    return VI_SUCCESS;
}

// ---------------------------------------------------------------- channel 1

void Module::abortOutputLocked()
{
    // The caller holds the mutex. Entries the worker has already stored stay in memory; the rest
    // of the sub-block is abandoned. The notification releases threads in waitOutputIdle as well
    // as the worker.
    outBusy_ = false;
    outNext_ = outEnd_ = 0;
    changed_.notify_all();
}

// Zero or a negative speed means no pacing. Start time and count are reset together, otherwise the
// new rate would be applied to time that passed at the old one.
void Module::setOutputSpeed(double entriesPerSecond)
{
    auto guard = lock();
    outSpeed_ = entriesPerSecond > 0 ? entriesPerSecond : 0;
    outStarted_ = std::chrono::steady_clock::now();
    outApplied_ = 0;
    changed_.notify_all();
}

void Module::setOutputStalled(bool stalled)
{
    auto guard = lock();
    outStalled_ = stalled;
    changed_.notify_all();
}

bool Module::outputBusy() const
{
    auto guard = lock();
    return outBusy_;
}

// Returns false if the channel is still busy at the timeout. The wait gives up one level of the
// recursive mutex, so a caller must not already hold lock(): the worker could then make no
// progress.
bool Module::waitOutputIdle(std::chrono::milliseconds timeout) const
{
    auto guard = lock();
    return changed_.wait_for(guard, timeout, [this] { return !outBusy_; });
}

uint64_t Module::appliedOutputEntries() const
{
    auto guard = lock();
    return outAppliedTotal_;
}

RingEntry Module::peekRing(uint32_t position) const
{
    auto guard = lock();
    if (!ring_ || position >= ringEntries_)
        return RingEntry{0, 0};
    return ring_.get()[position];
}

uint32_t Module::ringEntries() const
{
    auto guard = lock();
    return ringEntries_;
}

ViStatus Module::carrierWriteBlock(uint32_t position, uint32_t count, const void *entries)
{
    if (count > 0 && !entries)
        return VI_ERROR_INV_PARAMETER;
    auto guard = lock();
    if (!ring_)
        return KARBASE_ERROR_NOT_ALLOCATED;
    // Added in 64 bits, because a position near 0xFFFFFFFF plus a count would wrap in 32 bits and
    // pass the test.
    if (static_cast<uint64_t>(position) + count > ringEntries_)
        return KARBASE_ERROR_RANGE;
    // The worker reads each entry when it applies it, so rewriting part of a running sub-block
    // affects the entries not yet reached.
    if (count > 0)
        std::memcpy(ring_.get() + position, entries, static_cast<size_t>(count) * sizeof(RingEntry));
    return VI_SUCCESS;
}

ViStatus Module::carrierSubblockStart(unsigned channel, uint32_t first, uint32_t count)
{
    if (channel != 1)
        return KARBASE_ERROR_CHANNEL;
    auto guard = lock();
    if (!ring_)
        return KARBASE_ERROR_NOT_ALLOCATED;
    // A sub-block must lie in one piece within the buffer; it does not continue at position 0
    // after the last entry.
    if (static_cast<uint64_t>(first) + count > ringEntries_)
        return KARBASE_ERROR_RANGE;
    // A block size of zero means that no limit has been set.
    if (channels_[1].blockSize != 0 && count > channels_[1].blockSize)
        return KARBASE_ERROR_RANGE;
    if (outBusy_)
        return KARBASE_ERROR_BUSY;
    // An empty sub-block succeeds without making the channel busy; the worker ends a sub-block
    // only after applying a chunk.
    if (count == 0)
        return VI_SUCCESS;
    outNext_ = first;
    outEnd_ = first + count;
    outApplied_ = 0;
    outStarted_ = std::chrono::steady_clock::now();
    outBusy_ = true;
    channels_[1].started = true;
    // The thread is created with the first sub-block and serves all later ones until shutdown.
    // After quit_ is set none is created, so shutdown leaves no thread behind.
    if (!worker_.joinable() && !quit_)
        worker_ = std::thread(&Module::workerLoop, this);
    changed_.notify_all();
    return VI_SUCCESS;
}

// Holds the mutex except while waiting and between chunks. After each of these a stop, a new
// allocation or shutdown may have happened, so control returns to the top and the state is
// examined afresh.
void Module::workerLoop()
{
    auto guard = lock();
    while (!quit_) {
        if (!outBusy_ || outStalled_) {
            changed_.wait(guard);
            continue;
        }
        uint32_t chunk = std::min(outEnd_ - outNext_, kWorkerChunk);
        if (outSpeed_ > 0) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - outStarted_).count();
            // Entries that may have been applied since outStarted_. At 1000 entries per second and
            // 2.5 ms elapsed this is 2, so with none applied yet the chunk is cut to 2.
            const auto allowed = static_cast<uint64_t>(std::floor(elapsed * outSpeed_));
            if (allowed <= outApplied_) {
                // Time until the next entry is due: with 2 applied at 2.5 ms and 1000 per second,
                // 3 / 1000 - 0.0025 = 0.5 ms. The lower bound keeps rounding from producing a zero
                // or negative wait.
                const double due = static_cast<double>(outApplied_ + 1) / outSpeed_ - elapsed;
                changed_.wait_for(guard, std::chrono::duration<double>(std::max(due, 1e-6)));
                continue;
            }
            chunk = static_cast<uint32_t>(std::min<uint64_t>(chunk, allowed - outApplied_));
        }
        for (uint32_t i = 0; i < chunk; ++i) {
            // The tag carries the memory address in the bits selected by the mask. The ring cannot
            // be freed during this loop because carrierAlloc needs the mutex.
            const RingEntry &e = ring_.get()[outNext_ + i];
            writeMemory(e.tag & kRingAddressMask, e.value);
        }
        outNext_ += chunk;
        outApplied_ += chunk;
        outAppliedTotal_ += chunk;
        if (outNext_ == outEnd_) {
            outBusy_ = false;
            changed_.notify_all();
        } else {
            // Let the host in between chunks of a long sub-block.
            guard.unlock();
            std::this_thread::yield();
            guard.lock();
        }
    }
}

// ------------------------------------------------------------ both channels

ViStatus Module::carrierAlloc(unsigned channel, uint32_t bytes)
{
    if (!validChannel(channel))
        return KARBASE_ERROR_CHANNEL;
    auto guard = lock();
    // Channel 0 keeps its packets in sent_, so only the size is recorded here, as the queue's
    // capacity. A size of 0 returns the channel to the unallocated state.
    if (channel == 0) {
        dropInputLocked();
        channels_[0].allocBytes = bytes;
        return VI_SUCCESS;
    }
    // The sub-block is cancelled before its ring is freed, so the worker finds nothing to do when
    // it next gets the mutex instead of reading released memory.
    abortOutputLocked();
    ring_.reset();
    ringEntries_ = 0;
    channels_[1].allocBytes = 0;
    // Rounds down to whole entries: 20 bytes give two 8-byte entries. Fewer than 8 bytes release
    // the old ring and succeed with none allocated.
    const uint32_t entries = bytes / sizeof(RingEntry);
    if (entries > 0) {
        // calloc leaves the pages untouched until used, so a large ring costs
        // nothing up front.
        ring_.reset(static_cast<RingEntry *>(std::calloc(entries, sizeof(RingEntry))));
        if (!ring_)
            return VI_ERROR_ALLOC;
        ringEntries_ = entries;
        channels_[1].allocBytes = bytes;
    }
    return VI_SUCCESS;
}

ViStatus Module::carrierSetParameter(unsigned channel, StreamParameter parameter, uint32_t value)
{
    if (!validChannel(channel))
        return KARBASE_ERROR_CHANNEL;
    auto guard = lock();
    ChannelSettings &c = channels_[channel];
    // Values are stored without a range check. The block size takes effect in
    // carrierSubblockStart, as the upper limit for a sub-block.
    switch (parameter) {
    case StreamParameter::SampleWidth:
        c.sampleWidth = value;
        break;
    case StreamParameter::FirstDelay:
        c.firstDelay = value;
        break;
    case StreamParameter::Clock:
        c.clock = value;
        break;
    case StreamParameter::Mode:
        c.mode = value;
        break;
    case StreamParameter::Trigger:
        c.trigger = value;
        break;
    case StreamParameter::BlockSize:
        c.blockSize = value;
        break;
    case StreamParameter::PacketSize:
        c.packetSize = value;
        break;
    }
    return VI_SUCCESS;
}

// Channel 2 stands for both channels. All checks come before the first change, so a request for
// both starts either both or neither.
ViStatus Module::carrierStart(unsigned channel)
{
    if (channel > 2)
        return KARBASE_ERROR_CHANNEL;
    auto guard = lock();
    if ((channel == 0 || channel == 2) && channels_[0].allocBytes == 0)
        return KARBASE_ERROR_NOT_ALLOCATED;
    if ((channel == 1 || channel == 2) && !ring_)
        return KARBASE_ERROR_NOT_ALLOCATED;
    if (channel != 1)
        channels_[0].started = true;
    if (channel != 0)
        channels_[1].started = true;
    return VI_SUCCESS;
}

ViStatus Module::carrierStop(unsigned channel)
{
    if (channel > 2)
        return KARBASE_ERROR_CHANNEL;
    auto guard = lock();
    // Channel 2 passes this test and the one below, so it stops both channels. Allocations are
    // kept, and a later start needs no new carrierAlloc.
    if (channel != 1) {
        channels_[0].started = false;
        dropInputLocked();
    }
    if (channel != 0) {
        channels_[1].started = false;
        abortOutputLocked();
    }
    return VI_SUCCESS;
}

ViStatus Module::carrierReset(unsigned channel)
{
    // A channel reset stops it and drops what it held; the buffer stays.
    return carrierStop(channel);
}

ViStatus Module::carrierState(unsigned channel, int16_t *state) const
{
    if (!state)
        return VI_ERROR_INV_PARAMETER;
    if (!validChannel(channel))
        return KARBASE_ERROR_CHANNEL;
    // The two channels report different things: channel 0 whether it is started, channel 1 whether
    // a sub-block is still being applied. A started but idle channel 1 therefore reports 0.
    auto guard = lock();
    *state = channel == 0 ? (channels_[0].started ? 1 : 0) : (outBusy_ ? 1 : 0);
    return VI_SUCCESS;
}

} // namespace zorsim
