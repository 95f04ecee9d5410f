/*
 * Builds configurations from plain integers with no random source, so the same arguments give the
 * same content on every run. A scrambling function turns a seed into bits; words, responses and
 * messages are derived from it, and the two fill functions give their entries successive seeds.
 * Responses, messages and terminals are allocated with new and handed on as raw pointers; nothing
 * here deletes them. The fill functions append to the lists they are given and do not clear them
 * first.
 */
#include "config_builders.h"

namespace modeltest {

using namespace zor::device;

namespace {

// Xor-shifts and multiplications by odd constants can be undone modulo 2^32, so different seeds
// never give the same result. Zero maps to zero.
std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The two lowest bits of the scrambled seed pick the kind of word, and the value or gap comes from
// the high half, so it does not repeat that choice.
wgword make_word(std::uint32_t seed)
{
    wgword w;
    const std::uint32_t r = mix(seed);
    switch (r % 4) {
    case 0: // a plain word: only the value is written
        w.wg_pw = 1;
        w.co_da = r >> 16;
        break;
    case 1: // a word with a gap and error injection
        w.wg_pw = (r & 0xFFFF0000u) | 0x21u;
        w.co_da = mix(r);
        break;
    case 2: // a pause only
        w.wg_pw = (r & 0xFFFF0000u) | 0x20u;
        w.co_da = 0;
        break;
    default: // a reset word
        w.reset();
        break;
    }
    return w;
}

// Fields are masked to five bits, so a count of 32 is stored as 0. For rt 5, transmit, sa 1, count
// 3 the result is 0x2800 | 0x400 | 0x20 | 3 = 0x2C23.
std::uint16_t command_word(unsigned rt, bool tx, unsigned sa, unsigned count)
{
    return std::uint16_t(((rt & 31u) << 11) | (tx ? 0x400u : 0u) | ((sa & 31u) << 5) | (count & 31u));
}

} // namespace

RtResponse *make_response(unsigned rt, bool tx, unsigned sa, unsigned count, unsigned n, std::uint32_t seed)
{
    auto *r = new RtResponse;
    r->entry_tag = command_word(rt, tx, sa, count);
    r->statusword.wg_pw = 0x21u | (seed & 0x3Fu) << 16;
    r->statusword.co_da = (rt << 11) | (seed & 0x7FFu);
    r->rt_des = mix(seed) & 0x3F1FFu;
    // Reserves 64 word seeds per response: neighbouring seeds share no data word as long as n
    // stays at or below 64.
    for (unsigned i = 0; i < n; ++i)
        r->datawords.push_back(make_word(seed * 64u + i));
    switch (seed % 4) {
    case 0:
        break; // any count
    case 1:
        r->legal_table.th = 1;
        // Only seeds with remainder 1 modulo 4 arrive here, so the result lies between 2 and 30;
        // seed 1001 gives 1 + 9 = 10.
        r->legal_table.bh = 1 + seed % 32;
        break;
    case 2:
        r->legal_table.th = 4;
        r->legal_table.bh = 0x10020u;
        break;
    default:
        r->legal_table.th = 5;
        r->legal_table.bh = mix(seed);
        break;
    }
    // 3 and 4 share no factor, so twelve successive seeds pair every table case above with both
    // values of this flag.
    r->brwarx = (seed % 3) == 0;
    return r;
}

BcMessage *make_message(int format, unsigned data_words, std::uint32_t seed)
{
    auto *m = new BcMessage;
    m->gap = (seed % 5 == 0) ? 0 : mix(seed) % 100000;
    m->chn = (seed & 1u) != 0;
    m->overlay = (seed % 7) == 3;
    m->wait_1rt = (seed % 5) == 2;
    m->format = static_cast<gost::MessageFormat>(format);
    // Format 0 gets no command word; the two terminal-to-terminal formats get a second one with
    // its own seed.
    if (format != 0) {
        m->commandwords.push_back(make_word(seed * 131u));
        if (format == gost::MF_RT_RT || format == gost::MF_BRCST_RT_RT)
            m->commandwords.push_back(make_word(seed * 131u + 1));
    }
    for (unsigned i = 0; i < data_words; ++i)
        m->datawords.push_back(make_word(seed * 977u + i));
    return m;
}

void fill_rich(Config &config)
{
    config.rsname = "VXI0::5::INSTR";
    config.datetime = "2026-12-14 12:00:00";

    CommonConfig &c = config.common;
    c.tmtb_dis = true;
    c.int_type = true;
    c.sync_out_2_ena = true;
    c.bm_brcst_dis = true;
    c.wm_3w_ena = true;
    c.reg_txa_rft = 0x1F;
    c.reg_txb_vpp = 0xFFFF;
    c.brtf_dis = true;
    c.sync2_vrta = 29;
    c.sync1_gapb = true;
    c.ist2 = 65535;
    c.ist1 = 10;
    c.bm_mask_th = 0xF800;
    c.bm_mask_bh = 0x0801;
    c.resp_tout = 20;
    c.min_pqnr = 40;
    c.min_pqnc = 32;

    BcConfig &bc = config.bc;
    bc.common_start = false;
    bc.repeat = 7;
    bc.set_period(0x180000000ull); // high word set, low word above 2^31
    bc.min_pause_common = false;
    bc.min_pause = 24;
    bc.response_timeout_common = true;
    for (int i = 0; i < 20; ++i)
        bc.messages.push_back(make_message(i % gost::kMessageFormatCount, unsigned(i % 33), std::uint32_t(i + 1)));

    const unsigned addresses[] = {1, 5, 30};
    // Runs on across the terminals: seven responses each, so they start at 1000, 1007 and 1014.
    std::uint32_t seed = 1000;
    for (unsigned a : addresses) {
        auto *rt = new RtConfig;
        rt->RT_Number = std::uint16_t(a);
        // The comparisons with the address give every flag both values among the three terminals.
        rt->common_start = a != 5;
        rt->differ00and31mc = a == 1;
        rt->show_invalid_mc = a == 30;
        rt->resp_pause = 24 + a;
        rt->min_pqnr = 40;
        rt->min_pqnr_common = a == 5;
        rt->resp_tout = std::uint16_t(10 + a);
        rt->resp_tout_common = a != 30;
        for (unsigned sa = 1; sa <= 4; ++sa)
            rt->responsies.data.push_back(make_response(a, (sa & 1) != 0, sa, sa * 3, sa * 3, seed++));
        rt->mc00responsies.data.push_back(make_response(a, true, 0, 2, 0, seed++));
        rt->mc00responsies.data.push_back(make_response(a, false, 0, 17, 1, seed++));
        // This table is held by pointer, unlike the one for subaddress 0, and must exist before
        // anything is appended.
        rt->mc31responsies = new RtResponseTable;
        rt->mc31responsies->data.push_back(make_response(a, true, 31, 18, 1, seed++));
        config.rt.push_back(rt);
    }

    MtConfig &mt = config.mt;
    mt.common_start = false;
    mt.min_pause_cw_common = false;
    mt.min_pause_cw = 12;
    mt.response_timeout = 50;
    mt.response_timeout_common = false;
}

// Each terminal gets 60 subaddress and 128 mode code responses, 5828 in all.
void fill_maximal(Config &config)
{
    std::uint32_t seed = 1;
    for (unsigned a = 0; a < 31; ++a) {
        auto *rt = new RtConfig;
        rt->RT_Number = std::uint16_t(a);
        rt->differ00and31mc = true;
        for (unsigned sa = 1; sa <= 30; ++sa)
            for (bool tx : {false, true})
                rt->responsies.data.push_back(make_response(a, tx, sa, 0, 32, seed++));
        rt->mc31responsies = new RtResponseTable;
        for (unsigned mc = 0; mc < 32; ++mc)
            for (bool tx : {false, true}) {
                rt->mc00responsies.data.push_back(make_response(a, tx, 0, mc, 32, seed++));
                rt->mc31responsies->data.push_back(make_response(a, tx, 31, mc, 32, seed++));
            }
        config.rt.push_back(rt);
    }
    // Formats run from 1 to 10, leaving out 0, so every message has a command word.
    for (int i = 0; i < 2000; ++i)
        config.bc.messages.push_back(make_message(1 + i % 10, 32, std::uint32_t(i + 7)));
}

} // namespace modeltest
