// Carrier driver API over the simulated world.
#include "world.h"

using zorsim::Module;
using zorsim::StreamParameter;
using zorsim::detail::Kind;
using zorsim::detail::Object;
using zorsim::detail::World;
using zorsim::detail::logAccess;
using zorsim::detail::logCall;

namespace {

// Model codes of the carrier this driver identifies.
bool isCarrierModel(uint16_t model)
{
    return model == 0x10D || model == 0x155 || model == 0x177;
}

bool validOffset(ViUInt32 offset)
{
    // Offsets count bytes while registers are 16-bit words, so the 32 words lie at even offsets 0
    // to 62. Offset 34 is word 17; 33 and 64 are refused.
    return offset % 2 == 0 && offset <= 62;
}

// The module a mezzanine handle (or a session linked to one) reaches.
ViStatus targetModule(ViSession vi, std::shared_ptr<Module> *module)
{
    World &world = World::instance();
    // The world lock covers only the lookup. The caller leaves with its own shared_ptr, so the
    // module stays alive if the handle is closed meanwhile, and the operation runs without
    // blocking the rest of the world.
    std::lock_guard<std::mutex> guard(world.mutex);
    auto mezzanine = world.mezzanineLocked(vi);
    if (!mezzanine)
        return VI_ERROR_INV_OBJECT;
    // The handle is valid but its position is empty, which callers can tell apart from an unknown
    // handle.
    if (!mezzanine->module)
        return KARBASE_ERROR_NO_MEZZANINE;
    *module = mezzanine->module;
    return VI_SUCCESS;
}

// Runs a mezzanine operation with fault injection and journal.
template<class F>
ViStatus onModule(const char *function, ViSession vi, std::initializer_list<uint64_t> arguments, F operation)
{
    // An injected status, a warning included, skips the operation and comes back before the handle
    // is looked at, so even an invalid handle gets it. The call is journalled in either case.
    ViStatus status = World::instance().faults.onCall(function);
    if (status == VI_SUCCESS) {
        std::shared_ptr<Module> module;
        status = targetModule(vi, &module);
        if (status == VI_SUCCESS)
            status = operation(*module);
    }
    logCall(function, vi, arguments, status);
    return status;
}

ViStatus setParameter(const char *function, ViSession vi, ViUInt16 channel, StreamParameter parameter, ViUInt32 value)
{
    // Channel and value are not checked here; the status is whatever the module's
    // carrierSetParameter returns.
    return onModule(function, vi, {channel, value},
                    [&](Module &m) { return m.carrierSetParameter(channel, parameter, value); });
}

std::shared_ptr<Object> carrierLocked(World &world, ViSession carrier)
{
    // The caller must hold world.mutex. A handle of another kind, such as a mezzanine's, gives
    // null just like an unknown one, so callers report both as an invalid object.
    auto object = world.findLocked(carrier);
    return object && object->kind == Kind::Carrier ? object : nullptr;
}

} // namespace

extern "C" {

// Opens a carrier handle on the instrument that resource names. reset has no effect beyond its
// journal entry.
ViStatus karbase_init(ViRsrc resource, ViUInt16 id_query, ViUInt16 reset, ViSession *carrier)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_init");
    if (status == VI_SUCCESS) {
        // The lock ends with this block, so the journal entry below is written without holding the
        // world.
        std::lock_guard<std::mutex> guard(world.mutex);
        if (!carrier) {
            status = VI_ERROR_INV_PARAMETER;
        } else if (!world.topologyError.empty()) {
            status = VI_ERROR_INV_SETUP;
        } else if (!resource) {
            // No branch follows for a failed lookup, because instrumentLocked puts the reason into
            // status itself.
            status = VI_ERROR_INV_RSRC_NAME;
        } else if (auto instrument = world.instrumentLocked(resource, &status)) {
            // With id_query 0 the model is not checked, and a carrier handle is opened on whatever
            // instrument was found.
            if (id_query && !isCarrierModel(instrument->info.modelCode)) {
                status = KARBASE_ERROR_TYPE;
            } else {
                auto object = std::make_shared<Object>();
                object->kind = Kind::Carrier;
                object->instrument = instrument;
                *carrier = world.addLocked(object);
            }
        }
    }
    logCall("karbase_init", 0, {id_query, reset}, status, resource);
    return status;
}

ViStatus karbase_close(ViSession carrier)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_close");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        // The kind is checked before closing, so a mezzanine or instrument handle passed by
        // mistake stays open.
        if (carrierLocked(world, carrier))
            world.closeLocked(carrier);
        else
            status = VI_ERROR_INV_OBJECT;
    }
    logCall("karbase_close", carrier, {}, status);
    return status;
}

// Opens a handle for one carrier position, 1 to 4. Opening the same position twice gives two
// handles, each with its own context, driver mode and link, that share one module.
ViStatus karbase_m_init(ViSession carrier, ViUInt16 position, ViSession *mezzanine)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_m_init");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto owner = carrierLocked(world, carrier);
        if (!owner) {
            status = VI_ERROR_INV_OBJECT;
        } else if (!mezzanine) {
            status = VI_ERROR_INV_PARAMETER;
        } else if (position < 1 || position > 4) {
            status = KARBASE_ERROR_POSITION;
        } else {
            // An empty position opens too; its register and stream calls then
            // report KARBASE_ERROR_NO_MEZZANINE.
            auto object = std::make_shared<Object>();
            object->kind = Kind::Mezzanine;
            // The parent is kept as a handle number, not a pointer, so the mezzanine does not keep
            // the carrier object alive.
            object->parent = carrier;
            object->instrument = owner->instrument;
            object->position = position;
            // Positions count from 1 and the array from 0: position 4 is modules[3].
            object->module = owner->instrument->modules[position - 1];
            *mezzanine = world.addLocked(object);
        }
    }
    logCall("karbase_m_init", carrier, {position}, status);
    return status;
}

ViStatus karbase_m_close(ViSession mezzanine)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_m_close");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        // The argument may be a VISA session linked to the mezzanine. Closing object->handle
        // rather than the argument makes sure that the mezzanine is what gets closed, not the
        // session standing for it.
        if (auto object = world.mezzanineLocked(mezzanine))
            world.closeLocked(object->handle);
        else
            status = VI_ERROR_INV_OBJECT;
    }
    logCall("karbase_m_close", mezzanine, {}, status);
    return status;
}

// Needs only the carrier handle, so a caller can look at a position before opening it with
// karbase_m_init.
ViStatus karbase_m_type_q(ViSession carrier, ViUInt16 position, ViUInt16 *present, ViUInt16 *type)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_m_type_q");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto owner = carrierLocked(world, carrier);
        if (!owner) {
            status = VI_ERROR_INV_OBJECT;
        } else if (!present || !type) {
            status = VI_ERROR_INV_PARAMETER;
        } else if (position < 1 || position > 4) {
            status = KARBASE_ERROR_POSITION;
        } else {
            // The type is reported as a character code: a mezzanine of type '3' gives present 1
            // and type 51, an empty position 0 and 0. The cast through unsigned char keeps codes
            // above 127 from turning into large sign-extended values.
            const char fitted = owner->instrument->info.mezzanines[position - 1];
            *present = fitted ? 1 : 0;
            *type = static_cast<unsigned char>(fitted);
        }
    }
    logCall("karbase_m_type_q", carrier, {position}, status);
    return status;
}

ViStatus karbase_m_set_attribute(ViSession vi, ViAttr attr, ViAttrState value)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_m_set_attribute");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto mezzanine = world.mezzanineLocked(vi);
        if (!mezzanine) {
            status = VI_ERROR_INV_OBJECT;
        } else if (attr == KARBASE_ATTR_CONTEXT) {
            // Stored at full pointer width and handed back unchanged by karbase_m_get_attribute;
            // nothing here looks into it.
            mezzanine->context = value;
        } else if (attr == KARBASE_ATTR_DRIVER_MODE) {
            mezzanine->driverMode = value;
        } else if (attr == KARBASE_ATTR_LINK_SESSION) {
            // Only a VISA session on the mezzanine's own instrument can stand for it.
            auto session = value ? world.findLocked(static_cast<ViObject>(value)) : nullptr;
            // Value 0 skips these checks and just removes the link. The width test is needed
            // because the lookup used only the low 32 bits: 0x100000005 would otherwise pass as
            // handle 5. A refused value leaves the present link as it was.
            if (value
                && (!session || value > 0xFFFFFFFFu || session->kind != Kind::Instrument
                    || session->instrument != mezzanine->instrument)) {
                status = VI_ERROR_NSUP_ATTR_STATE;
            } else {
                // A link is recorded on both sides, so the old session must forget this mezzanine
                // before the new link is set; otherwise calls through that session would still
                // reach it.
                if (auto previous = world.findLocked(mezzanine->link))
                    previous->linkedMezzanine = 0;
                mezzanine->link = 0;
                if (session) {
                    // A session stands for one mezzanine at most. If S is linked to A and B now
                    // links to S, A's link becomes 0 and S points to B.
                    if (auto other = world.findLocked(session->linkedMezzanine))
                        other->link = 0;
                    session->linkedMezzanine = mezzanine->handle;
                    mezzanine->link = session->handle;
                }
            }
        } else {
            status = VI_ERROR_NSUP_ATTR;
        }
    }
    logCall("karbase_m_set_attribute", vi, {attr, value}, status);
    return status;
}

// The value is written only on success; after an error the caller's variable is unchanged. An
// unlinked mezzanine reports link 0.
ViStatus karbase_m_get_attribute(ViSession vi, ViAttr attr, ViAttrState *value)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_m_get_attribute");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto mezzanine = world.mezzanineLocked(vi);
        if (!mezzanine)
            status = VI_ERROR_INV_OBJECT;
        else if (!value)
            status = VI_ERROR_INV_PARAMETER;
        else if (attr == KARBASE_ATTR_CONTEXT)
            *value = mezzanine->context;
        else if (attr == KARBASE_ATTR_DRIVER_MODE)
            *value = mezzanine->driverMode;
        else if (attr == KARBASE_ATTR_LINK_SESSION)
            *value = mezzanine->link;
        else
            status = VI_ERROR_NSUP_ATTR;
    }
    logCall("karbase_m_get_attribute", vi, {attr}, status);
    return status;
}

ViStatus karbase_m_in16(ViSession vi, ViUInt32 offset, ViUInt16 *value)
{
    World &world = World::instance();
    // Faults set for the function come first; rules for the offset are asked only if the call
    // passes. Both come before the handle and offset checks, so a rule also works for an offset
    // that would be refused.
    ViStatus status = world.faults.onCall("karbase_m_in16");
    if (status == VI_SUCCESS)
        status = world.faults.onAccess(offset, false);
    // Stays 0 when the read fails, and that 0 is what the journal then shows as the value.
    uint16_t word = 0;
    if (status == VI_SUCCESS) {
        std::shared_ptr<Module> module;
        status = targetModule(vi, &module);
        if (status == VI_SUCCESS && !validOffset(offset))
            status = KARBASE_ERROR_OFFSET;
        // Must come before the read: hostRead16 has side effects, such as latching the time tag,
        // and a call that fails on its arguments should not cause them.
        if (status == VI_SUCCESS && !value)
            status = VI_ERROR_INV_PARAMETER;
        if (status == VI_SUCCESS) {
            word = module->hostRead16(offset / 2);
            *value = word;
        }
    }
    logAccess(false, vi, offset, word, status);
    return status;
}

// After any failure the module is left untouched, but the journal entry still holds the value that
// was to be written.
ViStatus karbase_m_out16(ViSession vi, ViUInt32 offset, ViUInt16 value)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("karbase_m_out16");
    if (status == VI_SUCCESS)
        status = world.faults.onAccess(offset, true);
    if (status == VI_SUCCESS) {
        std::shared_ptr<Module> module;
        status = targetModule(vi, &module);
        if (status == VI_SUCCESS && !validOffset(offset))
            status = KARBASE_ERROR_OFFSET;
        // Halving the offset gives the word index: offset 12 is word 6, the low half of register
        // 6, and offset 44 is word 22, its high half.
        if (status == VI_SUCCESS)
            module->hostWrite16(offset / 2, value);
    }
    logAccess(true, vi, offset, value, status);
    return status;
}

ViStatus karbase_m_reset(ViSession vi, ViUInt16 type)
{
    // type is handed on as the channel number of carrierReset.
    return onModule("karbase_m_reset", vi, {type}, [&](Module &m) { return m.carrierReset(type); });
}

ViStatus karbase_m_stop(ViSession vi, ViUInt16 channel)
{
    return onModule("karbase_m_stop", vi, {channel}, [&](Module &m) { return m.carrierStop(channel); });
}

ViStatus karbase_m_start(ViSession vi, ViUInt16 channel)
{
    return onModule("karbase_m_start", vi, {channel}, [&](Module &m) { return m.carrierStart(channel); });
}

ViStatus karbase_m_state(ViSession vi, ViUInt16 channel, ViInt16 *state)
{
    // The journal gets the channel and the status only; the state read goes to the caller alone.
    return onModule("karbase_m_state", vi, {channel}, [&](Module &m) { return m.carrierState(channel, state); });
}

ViStatus karbase_m_trig_length(ViSession vi, ViUInt32 length)
{
    // Nothing is stored, but the call still goes through onModule, so a bad handle or empty
    // position is reported, and fault rules and the journal work as for the other calls.
    return onModule("karbase_m_trig_length", vi, {length}, [](Module &) { return VI_SUCCESS; });
}

ViStatus karbase_m_config_event(ViSession vi, ViUInt32 event)
{
    // Accepted without effect on the module, in the same way as karbase_m_trig_length.
    return onModule("karbase_m_config_event", vi, {event}, [](Module &) { return VI_SUCCESS; });
}

ViStatus karbase_m_alloc(ViSession vi, ViUInt16 channel, ViUInt32 bytes)
{
    // The size is in bytes, whereas block size, write_block and subblock_start count entries. A
    // channel-1 entry is two 32-bit words, so 64 bytes make room for 8. The ring has no entries
    // until this has been called.
    return onModule("karbase_m_alloc", vi, {channel, bytes}, [&](Module &m) { return m.carrierAlloc(channel, bytes); });
}

ViStatus karbase_m_sample_width(ViSession vi, ViUInt16 channel, ViUInt32 width)
{
    return setParameter("karbase_m_sample_width", vi, channel, StreamParameter::SampleWidth, width);
}

ViStatus karbase_m_first_delay(ViSession vi, ViUInt16 channel, ViUInt32 delay)
{
    return setParameter("karbase_m_first_delay", vi, channel, StreamParameter::FirstDelay, delay);
}

ViStatus karbase_m_clock(ViSession vi, ViUInt16 channel, ViUInt32 clock)
{
    return setParameter("karbase_m_clock", vi, channel, StreamParameter::Clock, clock);
}

ViStatus karbase_m_mode(ViSession vi, ViUInt16 channel, ViUInt32 mode)
{
    return setParameter("karbase_m_mode", vi, channel, StreamParameter::Mode, mode);
}

ViStatus karbase_m_config_trigger(ViSession vi, ViUInt16 channel, ViUInt32 trigger)
{
    return setParameter("karbase_m_config_trigger", vi, channel, StreamParameter::Trigger, trigger);
}

ViStatus karbase_m_block_size(ViSession vi, ViUInt16 channel, ViUInt32 entries)
{
    return setParameter("karbase_m_block_size", vi, channel, StreamParameter::BlockSize, entries);
}

ViStatus karbase_m_packet_size(ViSession vi, ViUInt16 channel, ViUInt32 size)
{
    return setParameter("karbase_m_packet_size", vi, channel, StreamParameter::PacketSize, size);
}

ViStatus karbase_m_write_block(ViSession vi, ViUInt32 position, ViUInt32 count, const void *entries)
{
    // Takes no channel, since only channel 1 has a ring. It fills slots; sending them is requested
    // separately with karbase_m_subblock_start. The journal keeps position and count, not the
    // data.
    return onModule("karbase_m_write_block", vi, {position, count},
                    [&](Module &m) { return m.carrierWriteBlock(position, count, entries); });
}

ViStatus karbase_m_subblock_start(ViSession vi, ViUInt16 channel, ViUInt32 first, ViUInt32 count)
{
    // first and count are in ring entries, so the slots they cover should be filled by
    // karbase_m_write_block beforehand.
    return onModule("karbase_m_subblock_start", vi, {channel, first, count},
                    [&](Module &m) { return m.carrierSubblockStart(channel, first, count); });
}

ViStatus karbase_m_read_packet(ViSession vi, ViUInt32 n, void *buffer, ViUInt32 *delivered)
{
    uint32_t got = 0;
    const ViStatus status = onModule("karbase_m_read_packet", vi, {n}, [&](Module &m) {
        // Checked before the module is asked for packets, so none are fetched when the count could
        // not be returned.
        if (!delivered)
            return VI_ERROR_INV_PARAMETER;
        const ViStatus s = m.carrierReadPacket(n, buffer, &got);
        // delivered is set only on success; after an error it keeps the caller's value, so the
        // status has to be checked first.
        if (s == VI_SUCCESS)
            *delivered = got;
        return s;
    });
    return status;
}

} // extern "C"
