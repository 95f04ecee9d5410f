// VISA-style API over the simulated world.
#include "world.h"

#include <cstring>

using zorsim::detail::Kind;
using zorsim::detail::Object;
using zorsim::detail::World;
using zorsim::detail::logCall;

namespace {

// The canonical form is tested, not the spelling given. A malformed name has an empty canonical
// form, and the length test keeps size() - 7 from wrapping round for it, so the result is simply
// false.
bool endsWithInstr(const std::string &name)
{
    const std::string canonical = zorsim::detail::canonicalResource(name);
    return canonical.size() >= 7 && canonical.compare(canonical.size() - 7, 7, "::INSTR") == 0;
}

void copyName(const std::string &name, char desc[VI_FIND_BUFLEN])
{
    // At most VI_FIND_BUFLEN - 1 characters are copied, and a name that fills them gets no
    // terminator from strncpy, hence the next line. A shorter name is padded with zeros, so the
    // caller's buffer needs the full length even then.
    std::strncpy(desc, name.c_str(), VI_FIND_BUFLEN - 1);
    desc[VI_FIND_BUFLEN - 1] = '\0';
}

// Attribute calls work on these kinds alone. When this gives false, the callers still tell a find
// list (VI_ERROR_NSUP_ATTR) from an unknown or mezzanine handle (VI_ERROR_INV_OBJECT).
bool isVisaSession(const Object &object)
{
    return object.kind == Kind::ResourceManager || object.kind == Kind::Instrument || object.kind == Kind::Carrier;
}

// 16-bit attributes of an instrument session; false when not one of them.
bool instrumentAttribute(const zorsim::InstrumentInfo &info, ViAttr attr, uint16_t *value)
{
    // *value is written only when the result is true. viSetAttribute uses just the result, so an
    // attribute added here becomes readable and read-only at once.
    switch (attr) {
    case VI_ATTR_INTF_NUM:
        *value = info.interfaceNumber;
        return true;
    case VI_ATTR_MAINFRAME_LA:
        *value = info.crate;
        return true;
    case VI_ATTR_SLOT:
        *value = info.slot;
        return true;
    case VI_ATTR_VXI_LA:
        *value = info.logicalAddress;
        return true;
    case VI_ATTR_MANF_ID:
        *value = info.manufacturer;
        return true;
    case VI_ATTR_MODEL_CODE:
        *value = info.modelCode;
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" {

ViStatus viOpenDefaultRM(ViSession *rm)
{
    World &world = World::instance();
    // Fault rules come first in each entry point here, before the world lock and the argument
    // checks, so even a malformed call is counted. A status other than VI_SUCCESS skips the work,
    // but the call is still logged.
    ViStatus status = world.faults.onCall("viOpenDefaultRM");
    ViSession handle = 0;
    if (status == VI_SUCCESS) {
        if (!rm) {
            status = VI_ERROR_INV_PARAMETER;
        } else {
            std::lock_guard<std::mutex> guard(world.mutex);
            // A topology that failed to load leaves a world without instruments. The manager
            // refuses to open then, so the cause shows up here and not later as a resource that
            // cannot be found.
            if (!world.topologyError.empty()) {
                status = VI_ERROR_INV_SETUP;
            } else {
                auto object = std::make_shared<Object>();
                object->kind = Kind::ResourceManager;
                handle = world.addLocked(object);
                *rm = handle;
            }
        }
    }
    // The guard's scope has ended, so the journal is written without the world lock. The handle is
    // still 0 after a failure.
    logCall("viOpenDefaultRM", handle, {}, status);
    return status;
}

ViStatus viOpen(ViSession rm, ViRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession *vi)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("viOpen");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto manager = world.findLocked(rm);
        if (!manager || manager->kind != Kind::ResourceManager) {
            status = VI_ERROR_INV_OBJECT;
        } else if (!vi) {
            status = VI_ERROR_INV_PARAMETER;
        } else if (!name) {
            // A null name has to be caught before instrumentLocked, whose std::string parameter
            // cannot be built from a null pointer.
            status = VI_ERROR_INV_RSRC_NAME;
        } else if (auto instrument = world.instrumentLocked(name, &status)) {
            // instrumentLocked sets status both ways, to VI_SUCCESS here or to the reason when it
            // returns null, so no final else is needed.
            auto object = std::make_shared<Object>();
            object->kind = Kind::Instrument;
            // closeLocked finds sessions by their parent, so closing the manager closes this one
            // too.
            object->parent = rm;
            object->instrument = instrument;
            *vi = world.addLocked(object);
        }
    }
    // The mode and timeout go to the journal and do not influence the opening. The entry carries
    // the manager's handle, not the new session's.
    logCall("viOpen", rm, {mode, timeout}, status, name);
    return status;
}

ViStatus viClose(ViObject vi)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("viClose");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto object = world.findLocked(vi);
        // A mezzanine handle is refused like an unknown one, while find lists are closed here just
        // as sessions are.
        if (!object || object->kind == Kind::Mezzanine)
            status = VI_ERROR_INV_OBJECT;
        else
            world.closeLocked(vi);
    }
    logCall("viClose", vi, {}, status);
    return status;
}

ViStatus viFindRsrc(ViSession rm, const char *expr, ViFindList *list, ViUInt32 *count, char desc[VI_FIND_BUFLEN])
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("viFindRsrc");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto manager = world.findLocked(rm);
        // A null expression becomes an empty string, which matches neither accepted pattern and
        // ends in VI_ERROR_INV_EXPR.
        const std::string expression = expr ? expr : "";
        if (!manager || manager->kind != Kind::ResourceManager) {
            status = VI_ERROR_INV_OBJECT;
        } else if (!desc) {
            status = VI_ERROR_INV_PARAMETER;
        } else if (expression != "?*::INSTR" && expression != "?*") {
            status = VI_ERROR_INV_EXPR;
        } else {
            std::vector<std::string> found;
            for (const auto &instrument : world.instruments)
                if (expression == "?*" || endsWithInstr(instrument->info.name))
                    found.push_back(instrument->info.name);
            if (found.empty()) {
                status = VI_ERROR_RSRC_NFOUND;
            } else {
                // The first match is handed out at once, which is why the list's next starts at 1.
                // With three matches viFindNext gives found[1] and found[2], then
                // VI_ERROR_RSRC_NFOUND.
                copyName(found.front(), desc);
                if (count)
                    *count = static_cast<ViUInt32>(found.size());
                if (list) {
                    auto object = std::make_shared<Object>();
                    object->kind = Kind::FindList;
                    object->parent = rm;
                    // The move takes the names out of the local vector, so the first name and the
                    // count have to be read before it.
                    object->found = std::move(found);
                    object->next = 1;
                    *list = world.addLocked(object);
                }
            }
        }
    }
    logCall("viFindRsrc", rm, {}, status, expr);
    return status;
}

ViStatus viFindNext(ViFindList list, char desc[VI_FIND_BUFLEN])
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("viFindNext");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto object = world.findLocked(list);
        // The index advances only when a name is copied, so a null desc or an injected fault does
        // not skip a name, and an exhausted list stays exhausted.
        if (!object || object->kind != Kind::FindList)
            status = VI_ERROR_INV_OBJECT;
        else if (!desc)
            status = VI_ERROR_INV_PARAMETER;
        else if (object->next >= object->found.size())
            status = VI_ERROR_RSRC_NFOUND;
        else
            copyName(object->found[object->next++], desc);
    }
    logCall("viFindNext", list, {}, status);
    return status;
}

ViStatus viGetAttribute(ViObject vi, ViAttr attr, void *value)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("viGetAttribute");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto object = world.findLocked(vi);
        uint16_t word = 0;
        if (!object || !isVisaSession(*object)) {
            status = object && object->kind == Kind::FindList ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
        } else if (!value) {
            status = VI_ERROR_INV_PARAMETER;
        } else if (attr == VI_ATTR_USER_DATA) {
            // The caller's variable must be as wide as ViAttrState here, while the instrument
            // attributes below fill just two bytes and leave the rest of a wider variable as it
            // was.
            std::memcpy(value, &object->userData, sizeof(ViAttrState));
        } else if (object->instrument && instrumentAttribute(object->instrument->info, attr, &word)) {
            std::memcpy(value, &word, sizeof word);
        } else {
            status = VI_ERROR_NSUP_ATTR;
        }
    }
    logCall("viGetAttribute", vi, {attr}, status);
    return status;
}

ViStatus viSetAttribute(ViObject vi, ViAttr attr, ViAttrState value)
{
    World &world = World::instance();
    ViStatus status = world.faults.onCall("viSetAttribute");
    if (status == VI_SUCCESS) {
        std::lock_guard<std::mutex> guard(world.mutex);
        auto object = world.findLocked(vi);
        // Scratch for instrumentAttribute: only whether the attribute exists matters here, to
        // choose between read-only and unsupported.
        uint16_t word = 0;
        if (!object || !isVisaSession(*object))
            status = object && object->kind == Kind::FindList ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
        else if (attr == VI_ATTR_USER_DATA)
            object->userData = value;
        else if (object->instrument && instrumentAttribute(object->instrument->info, attr, &word))
            status = VI_ERROR_ATTR_READONLY;
        else
            status = VI_ERROR_NSUP_ATTR;
    }
    logCall("viSetAttribute", vi, {attr, value}, status);
    return status;
}

} // extern "C"
