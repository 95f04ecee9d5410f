// Driver sessions: creation, binding to a mezzanine, release.
#include "karzor_ctx.h"
#include "karzor_internal.h"

#include <platform/karbase.h>

#include <cstdio>
#include <new>

namespace karzor {

namespace {
// Shared by all sessions in the process: the last step that init, attach or close reached. After a
// failed call it tells how far that call got, as long as no other session has moved it on.
std::atomic<int> g_stage{0};
// Process-wide options, both on by default. Autopush is looked up at each append to the ring, so a
// change also affects sessions already attached; the streams option is looked up during
// karzor_attach.
std::atomic<bool> g_autopush{true};
std::atomic<bool> g_streams{true};

// Compared as a character with the low byte of the module type: 0x0133 matches, 0x0003 does not.
constexpr char kTypeThisModule = '3';
} // namespace

void set_stage(int stage)
{
    g_stage.store(stage);
}
bool streams_option()
{
    return g_streams.load();
}
bool autopush_option()
{
    return g_autopush.load();
}

// Finds the context through the carrier library's attribute, which is set only from karzor_attach
// until close or a failed attach. A session that was merely created therefore gives nullptr. The
// magic value rejects a pointer to something other than a live context.
karzor_ctx *attached(ViSession session)
{
    ViAttrState value = 0;
    if (karbase_m_get_attribute(session, KARBASE_ATTR_CONTEXT, &value) != VI_SUCCESS)
        return nullptr;
    auto *ctx = reinterpret_cast<karzor_ctx *>(value);
    if (ctx == nullptr || ctx->magic != kMagic)
        return nullptr;
    return ctx;
}

bool is_attached(ViSession session)
{
    return attached(session) != nullptr;
}

// Finds the context through the VISA user data, which karzor_init sets. It therefore also works
// before an attach, which attach, close and karzor_m_session rely on. *ctx is written only on
// success.
ViStatus from_user_data(ViSession session, karzor_ctx **ctx)
{
    ViAttrState value = 0;
    ViStatus st = viGetAttribute(session, VI_ATTR_USER_DATA, &value);
    if (st < VI_SUCCESS)
        return st;
    auto *c = reinterpret_cast<karzor_ctx *>(value);
    if (c == nullptr || c->magic != kMagic)
        return VI_ERROR_INV_OBJECT;
    *ctx = c;
    return VI_SUCCESS;
}

} // namespace karzor

using namespace karzor;

extern "C" {

// Creates the context and opens the VISA session that owns it until karzor_close frees it. Each
// failure undoes the earlier steps in reverse order, and *session is written only when everything
// has succeeded.
ViStatus karzor_init(ViRsrc resource, ViUInt16, ViUInt16, ViSession *session)
{
    set_stage(0);
    if (session == nullptr || resource == nullptr)
        return VI_ERROR_INV_PARAMETER;
    karzor_ctx *ctx = nullptr;
    try {
        ctx = new karzor_ctx(); // value-initialised: every field zero
    } catch (...) {
        return KARZOR_ERROR_NO_MEMORY;
    }
    // Set before the pointer is stored in the session, because both lookups refuse a context
    // without it.
    ctx->magic = kMagic;

    set_stage(1);
    ViStatus st = viOpenDefaultRM(&ctx->rm);
    if (st < VI_SUCCESS) {
        delete ctx;
        return st;
    }
    set_stage(2);
    st = viOpen(ctx->rm, resource, 0, 0, &ctx->vi);
    if (st < VI_SUCCESS) {
        viClose(ctx->rm);
        delete ctx;
        return st;
    }
    set_stage(3);
    st = viSetAttribute(ctx->vi, VI_ATTR_USER_DATA, reinterpret_cast<ViAttrState>(ctx));
    if (st < VI_SUCCESS) {
        viClose(ctx->vi);
        viClose(ctx->rm);
        delete ctx;
        return st;
    }
    *session = ctx->vi;
    return st;
}

// Binds a created session to the module at the given carrier position. After a failure the session
// is back in its created state, so it can be attached again or closed.
ViStatus karzor_attach(ViSession session, ViSession carrier, ViUInt16 position, ViUInt16 id_query, ViUInt16 reset)
{
    set_stage(4);
    karzor_ctx *ctx = nullptr;
    ViStatus st = from_user_data(session, &ctx);
    if (st < VI_SUCCESS)
        return st;

    set_stage(5);
    ViSession mez = VI_NULL;
    st = karbase_m_init(carrier, position, &mez);
    if (st < VI_SUCCESS)
        return st;
    ctx->carrier = carrier;
    // Stored before any stream is switched on, because the ring code and the poll thread start
    // sub-blocks through this handle.
    ctx->mezzanine.store(mez);

    // Undoes a failed attach: back to the created state, mezzanine closed.
    auto fail = [&](ViStatus status) {
        // The thread must have ended before the mezzanine is closed, since its passes use that
        // handle. If it was never started, this returns at once.
        karzor_poll_stop(ctx);
        karbase_m_set_attribute(session, KARBASE_ATTR_CONTEXT, 0);
        ctx->out_on.store(0);
        ctx->in_on.store(0);
        karbase_m_close(mez);
        ctx->mezzanine.store(VI_NULL);
        return status;
    };

    set_stage(6);
    st = karbase_m_set_attribute(mez, KARBASE_ATTR_LINK_SESSION, session);
    if (st < VI_SUCCESS)
        return fail(st);
    st = karbase_m_set_attribute(session, KARBASE_ATTR_DRIVER_MODE, 1);
    if (st < VI_SUCCESS)
        return fail(st);
    set_stage(7);
    // From here on attached() finds the context, which karzor_stop below needs.
    st = karbase_m_set_attribute(session, KARBASE_ATTR_CONTEXT, reinterpret_cast<ViAttrState>(ctx));
    if (st < VI_SUCCESS)
        return fail(st);

    set_stage(8);
    ViUInt16 present = 0, type = 0;
    st = karbase_m_type_q(carrier, position, &present, &type);
    if (st < VI_SUCCESS)
        return fail(st);
    set_stage(81);
    // With id_query zero, neither an empty position nor a foreign module type is refused.
    if (id_query != 0 && present == 0)
        return fail(KARZOR_ERROR_TYPE);
    set_stage(9);
    if (id_query != 0 && (type & 0xFFu) != static_cast<unsigned>(kTypeThisModule))
        return fail(KARZOR_ERROR_TYPE);

    {
        // The block ends the lock before karzor_stop, which takes reg_lock again through
        // karzor_reg_write.
        std::lock_guard<std::mutex> lock(ctx->reg_lock);
        ViUInt16 cmd = 0;
        st = mez_cmd_read(session, &cmd);
        if (st < VI_SUCCESS)
            return fail(st);
        // The revision is the top four bits of the word: 0x2005 gives 2. It is taken before the
        // word is overwritten with 0.
        ctx->hw_revision = static_cast<std::uint16_t>((cmd >> 12) & 0xF);
        st = mez_cmd_write(session, 0);
        if (st < VI_SUCCESS)
            return fail(st);
    }

    set_stage(10);
    if (reset != 0) {
        st = karzor_stop(session);
        if (st < VI_SUCCESS)
            return fail(st);
    }
    st = karbase_m_trig_length(session, 1);
    if (st < VI_SUCCESS)
        return fail(st);
    st = karbase_m_config_event(session, 0);
    if (st < VI_SUCCESS)
        return fail(st);
    if (streams_option()) {
        st = karzor_out_stream(ctx, session, true);
        if (st < VI_SUCCESS)
            return fail(st);
        st = karzor_in_stream(ctx, session, true);
        if (st < VI_SUCCESS)
            return fail(st);
    }
    return st;
}

// Also closes a session that was never attached. No other thread may still be inside a call on
// this session, because the context and its locks are freed here.
ViStatus karzor_close(ViSession session)
{
    set_stage(11);
    karzor_ctx *ctx = nullptr;
    ViStatus st = from_user_data(session, &ctx);
    if (st < VI_SUCCESS)
        return st;

    // Everything is stopped whatever fails on the way; only the mezzanine
    // close is reported.
    karbase_m_stop(session, 2);
    // Joins the poll thread while the mezzanine handle and the context still exist.
    karzor_poll_stop(ctx);
    {
        std::lock_guard<std::mutex> lock(ctx->reg_lock);
        reg_write(session, KARZOR_REG_CREG, 1);
        mez_cmd_write(session, 0);
    }
    // Cleared before the context is deleted, so that attached() cannot return a dangling pointer.
    karbase_m_set_attribute(session, KARBASE_ATTR_CONTEXT, 0);

    ViStatus result = VI_SUCCESS;
    // VI_NULL means never attached, or an attach that was undone: there is no mezzanine to close.
    if (ctx->mezzanine.load() != VI_NULL) {
        result = karbase_m_close(session);
        ctx->mezzanine.store(VI_NULL);
    }
    viClose(session);
    viClose(ctx->rm);
    ctx->magic = 0;
    delete ctx;
    return result;
}

// Before an attach this succeeds and yields VI_NULL.
ViStatus karzor_m_session(ViSession session, ViSession *mezzanine)
{
    karzor_ctx *ctx = nullptr;
    ViStatus st = from_user_data(session, &ctx);
    if (st < VI_SUCCESS)
        return st;
    if (mezzanine == nullptr)
        return VI_ERROR_INV_PARAMETER;
    *mezzanine = ctx->mezzanine.load();
    return VI_SUCCESS;
}

// The return value is a stage number, not a status code.
ViStatus karzor_init_stage(void)
{
    return g_stage.load();
}

ViStatus karzor_get_options(void)
{
    return (g_autopush.load() ? KARZOR_OPT_AUTOPUSH : 0) | (g_streams.load() ? KARZOR_OPT_STREAMS : 0);
}

// Sets both options at once: passing only KARZOR_OPT_AUTOPUSH switches streams off. The result is
// 1 or 0 for the streams option, not a status.
ViStatus karzor_set_options(ViUInt32 flags)
{
    g_autopush.store((flags & KARZOR_OPT_AUTOPUSH) != 0);
    bool streams = (flags & KARZOR_OPT_STREAMS) != 0;
    g_streams.store(streams);
    return streams ? 1 : 0;
}

ViStatus karzor_revision_query(ViSession session, char *driver_revision, char *hardware_revision)
{
    karzor_ctx *ctx = nullptr;
    // VI_NULL is allowed and asks for the driver revision alone; the hardware text is then "n/a".
    // Both buffers must hold KARZOR_TEXT_BUFLEN characters.
    if (session != VI_NULL) {
        ctx = attached(session);
        if (ctx == nullptr)
            return VI_ERROR_INV_OBJECT;
    }
    if (driver_revision == nullptr || hardware_revision == nullptr)
        return VI_ERROR_INV_PARAMETER;
    std::snprintf(driver_revision, KARZOR_TEXT_BUFLEN, "%d.%d", 1, 0);
    if (ctx != nullptr)
        std::snprintf(hardware_revision, KARZOR_TEXT_BUFLEN, "%d", ctx->hw_revision);
    else
        std::snprintf(hardware_revision, KARZOR_TEXT_BUFLEN, "n/a");
    return VI_SUCCESS;
}

ViStatus karzor_error_query(ViSession, ViStatus *, char *)
{
    return VI_ERROR_NIMPL_OPER;
}

} // extern "C"
