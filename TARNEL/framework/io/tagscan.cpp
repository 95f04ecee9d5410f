#include "tagscan.h"

#include "headencoding.h"

#include <QTextCodec>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qvo::io {

namespace {

// The longest reference the scan holds to tell an entity's from a
// character's; a longer one is counted as an entity's.
constexpr int kHeldReference = 64;
// The reading's runs left out are longer than this, in bytes: a shorter one
// the reader holds for a moment only, and given as it stands it keeps the
// columns of a refusal behind it.
constexpr qint64 kLongRun = 4096;

// The blanks of XML, which the stream reader alone takes for white space.
bool xml_blank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character XML allows, which the reader takes in a comment or processing
// instruction as it stands (U+FFFD aside: a reader may take it for a
// decoding failure).
bool allowed_character(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFC)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Which bytes of a declared encoding of one byte per character the reader
// takes as such characters, decoded as blank_bytes decodes them.
std::array<bool, 256> allowed_bytes(const QByteArray &encoding)
{
    std::array<bool, 256> allowed{};
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80 || !codec) {
            allowed[std::size_t(b)] = b < 0x80 && allowed_character(char32_t(b));
            continue;
        }
        const char byte = char(b);
        const QString decoded = codec->toUnicode(&byte, 1);
        allowed[std::size_t(b)] = decoded.size() == 1 && allowed_character(decoded.at(0).unicode());
    }
    return allowed;
}

// Whether bytes are characters XML allows, in well-formed UTF-8 (the
// shortest form, no surrogate), none of them U+FFFD to U+FFFF.
bool allowed_utf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        // Eight ASCII characters of text at a time: no high bit, none below
        // 0x20 (the blanks are looked at one by one).
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t below_space = (word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull;
            if ((word & 0x8080808080808080ull) == 0 && below_space == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        const int length = c < 0x80                 ? 1
                           : c >= 0xC2 && c <= 0xDF ? 2
                           : c >= 0xE0 && c <= 0xEF ? 3
                           : c >= 0xF0 && c <= 0xF4 ? 4
                                                    : 0;
        if (length == 0 || end - p < length)
            return false;
        char32_t code = length == 1 ? c : c & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[k] & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || !allowed_character(code))
            return false;
        p += length;
    }
    return true;
}

// Where a run of bytes that the walk steps over ends.
enum class RunEnd {
    // At a '<': text of which nothing is given.
    Lt,
    // At a '<' or a '&': text past what is kept, whose references to
    // entities are passed on.
    LtOrAmp,
    // At a '>': the content of a comment, a processing instruction or a
    // CDATA section, which ends at one.
    Gt,
    // At anything but the four blanks of XML: text of which nothing more
    // is kept until a character that is no blank.
    NotXmlBlank,
};

template<RunEnd End>
bool ends_run(unsigned char c)
{
    if constexpr (End == RunEnd::Lt)
        return c == '<';
    else if constexpr (End == RunEnd::LtOrAmp)
        return c == '<' || c == '&';
    else if constexpr (End == RunEnd::Gt)
        return c == '>';
    else
        return !xml_blank(c);
}

#ifdef __SSE2__
// The same for 16 bytes at once, given which of them are line feeds (which
// the run counts anyway): 0xFF in each byte that ends the run.
template<RunEnd End>
__m128i ends_run(__m128i v, __m128i feeds)
{
    auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    if constexpr (End == RunEnd::Lt) {
        return is('<');
    } else if constexpr (End == RunEnd::LtOrAmp) {
        return _mm_or_si128(is('<'), is('&'));
    } else if constexpr (End == RunEnd::Gt) {
        return is('>');
    } else {
        // A tab or a carriage return is the byte that, with bit 2 set,
        // makes a carriage return.
        const __m128i tab_or_cr = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(4)), _mm_set1_epi8('\r'));
        const __m128i blank = _mm_or_si128(_mm_or_si128(is(' '), feeds), tab_or_cr);
        return _mm_xor_si128(blank, _mm_set1_epi8(char(0xFF)));
    }
}
#endif

// The end of a run of more than 16 bytes, from k: run_end's long part, out
// of line.  64 bytes at a time where SSE2 is there, the line feeds counted
// in its registers, so that a run of hundreds of megabytes costs about what
// reading it does.
template<RunEnd End>
Q_NEVER_INLINE qint64 long_run_end(const unsigned char *b, qint64 k, qint64 size, qint64 *lines)
{
    qint64 feeds = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    auto load = [&](qint64 at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at)); };
    // Line feeds per byte lane, at most 4 a round, so summed every 63
    // rounds into two 64-bit lanes before a lane can overflow.
    __m128i counts = zero;
    __m128i sums = zero;
    int rounds = 0;
    for (; k + 64 <= size; k += 64) {
        const __m128i v0 = load(k);
        const __m128i v1 = load(k + 16);
        const __m128i v2 = load(k + 32);
        const __m128i v3 = load(k + 48);
        const __m128i f0 = _mm_cmpeq_epi8(v0, lf);
        const __m128i f1 = _mm_cmpeq_epi8(v1, lf);
        const __m128i f2 = _mm_cmpeq_epi8(v2, lf);
        const __m128i f3 = _mm_cmpeq_epi8(v3, lf);
        const __m128i ends = _mm_or_si128(_mm_or_si128(ends_run<End>(v0, f0), ends_run<End>(v1, f1)),
                                          _mm_or_si128(ends_run<End>(v2, f2), ends_run<End>(v3, f3)));
        if (_mm_movemask_epi8(ends) != 0)
            break;
        counts = _mm_sub_epi8(counts, _mm_add_epi8(_mm_add_epi8(f0, f1), _mm_add_epi8(f2, f3)));
        if (++rounds == 63) {
            sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
            counts = zero;
            rounds = 0;
        }
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
    alignas(16) long long lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), sums);
    feeds += lanes[0] + lanes[1];
    for (; k + 16 <= size; k += 16) {
        const __m128i v = load(k);
        const __m128i f = _mm_cmpeq_epi8(v, lf);
        const unsigned ends = unsigned(_mm_movemask_epi8(ends_run<End>(v, f)));
        const unsigned found = unsigned(_mm_movemask_epi8(f));
        if (ends != 0) {
            const int at = __builtin_ctz(ends);
            *lines += feeds + __builtin_popcount(found & ((1u << at) - 1));
            return k + at;
        }
        feeds += __builtin_popcount(found);
    }
#endif
    for (; k < size && !ends_run<End>(b[k]); ++k)
        feeds += b[k] == '\n';
    *lines += feeds;
    return k;
}

// The end of the run of bytes from k (the first byte at which End ends it,
// or size), with the line feeds before it added to *lines.  Most runs of a
// document are a few bytes long (a configuration's texts are a number or a
// line feed) and are looked at here, a byte at a time; a longer one goes on
// in long_run_end.
template<RunEnd End>
Q_ALWAYS_INLINE qint64 run_end(const unsigned char *b, qint64 k, qint64 size, qint64 *lines)
{
    qint64 feeds = 0;
    for (const qint64 first = std::min(size, k + 16); k < first; ++k) {
        if (ends_run<End>(b[k])) {
            *lines += feeds;
            return k;
        }
        feeds += b[k] == '\n';
    }
    *lines += feeds;
    return k < size ? long_run_end<End>(b, k, size, lines) : k;
}

} // namespace

// The walk over the markup: just far enough to know where start tags and
// their quoted values are.  Comments, CDATA, processing instructions and
// declarations (the document type with its internal subset) are stepped
// over; text is looked at for its blanks only.  One unit (a byte, or
// a UTF-16 code unit) at a time, so that a piece may end anywhere, with
// runs of bytes that need no more than their end and their lines taken at
// once.
struct TagScan::State
{
    enum class In { Text, Open, Comment, CData, Pi, Decl, Tag, Value, Reference, LongReference };
    // Where a declaration (a document type) stands: in its own part, or in
    // its internal subset (between its brackets) outside the subset's
    // declarations, just after a '<' there, after "<!" or "<!-", or inside
    // one of the subset's declarations, comments or processing instructions.
    enum class Dtd { Head, Subset, SubsetOpen, SubsetBang, SubsetDash, Markup, Comment, Pi };

    // The reading's document asked for (Gives::ReadingDocument), and runs
    // left out of it: asked, in an encoding that allows it.
    bool reading = false;
    bool leave = false;
    // Until the encoding is known, the document's first bytes.
    bool decided = false;
    QByteArray head;
    bool wide = false;
    bool little = false;
    // A declared encoding of one byte per character: which of its bytes
    // the reader takes in a comment.
    bool one_byte = false;
    std::array<bool, 256> allowed_byte{};
    // Bytes of a unit: 2 in UTF-16.
    int unit = 1;
    // The first byte of a UTF-16 unit split between two pieces.
    int odd = -1;

    In in = In::Text;
    qint64 line = 1;
    qint64 tag_line = 0;
    qint64 start_tags = 0;
    TagRefusal refused;
    // The units after a '<' while what it opens is not known yet.
    std::u32string open;
    // The two units before this one in a comment, CDATA section or
    // processing instruction.
    char32_t last = 0;
    char32_t before_last = 0;
    Dtd dtd = Dtd::Head;
    // The bytes of the document's declarations so far.
    qint64 declared = 0;
    char32_t quote = 0;
    int attributes = 0;
    qint64 length = 0;

    bool pi_target = false;
    bool pi_whole = false;
    std::u32string pi_name;
    std::u32string reference;
    // In a document with a declaration: the references to entities so far,
    // and the one begun in an attribute value.
    qint64 entity_references = 0;
    std::u32string value_reference;

    // The reading's document (leave only).  The document fed so far begins
    // at base, held by the caller from held_from() on; at is where the
    // bytes being walked stand in it, here the unit being stepped.
    const unsigned char *base = nullptr;
    qint64 fed = 0;
    qint64 walked = 0;
    qint64 at = 0;
    qint64 here = 0;
    // What the reader is given (feed's kept): the document up to
    // given_upto, but for the runs left out.
    QByteArray *sink = nullptr;
    qint64 given_upto = 0;
    // The text since the last piece of markup (-1: none yet), its first
    // line, and whether a unit of it is no blank of XML.
    qint64 text_begin = -1;
    qint64 text_line = 0;
    bool text_nonblank = false;
    // Text other than blanks (or CDATA, or a reference) met since the last
    // tag: the blanks that follow belong to it.
    bool content = false;
    // The byte-order mark's end: it is no text.
    qint64 mark_end = 0;
    // The '<' that opened what is not known yet.
    qint64 open_at = 0;
    // The comment or instruction being walked: its '<', its first line,
    // where its target ends and whether a blank ends it, and whether its
    // content is known to be one the reader refuses.
    qint64 item_begin = 0;
    qint64 item_line = 0;
    qint64 target_end = 0;
    bool target_blank = false;
    bool item_refused = false;
    // The run being left out, once it is long: its head was given, the
    // rest is skipped, and its close is given at its end.  A comment's or
    // instruction's content is checked as it comes, up to checked (the
    // last unit checked, a UTF-16 high surrogate pending).
    enum class Leaving { None, Blanks, Comment, Instruction };
    Leaving leaving = Leaving::None;
    qint64 leaving_line = 0;
    qint64 checked = 0;
    char32_t checked_last = 0;
    bool checked_high = false;
    // Blank runs left out since the last tag while nothing else came: the
    // text between the two tags proving content would need them.
    bool blanks_left = false;
    // A run was left out that the reader is to take: the document is to be
    // read as it stands.
    bool lost = false;
    // Where in what was given the rest of a run the reader refuses begins
    // (-1: none).
    qint64 rest_at = -1;
    // From which line of the reader's on (first), how many more the
    // document's line is (second); ascending.
    std::vector<std::pair<qint64, qint64>> line_shifts;
    qint64 shift = 0;

    void text_met(char32_t c);
    void text_ended(qint64 end, bool is_content);
    void tag_met()
    {
        resolve(content);
        content = false;
    }
    // Whether the blank runs left out since the last tag were text.
    void resolve(bool is_content)
    {
        lost = lost || (is_content && blanks_left);
        blanks_left = false;
    }
    // A comment or instruction ended, content from..to: left out where
    // long and the reader takes it as it stands.
    void item_ended(Leaving kind, qint64 kept_end, qint64 from, qint64 to, bool takes);
    // The comment or instruction being left out proves to be one the reader
    // refuses, its line at upto: its rest is given as it comes, and so is
    // all that follows, so that the reader meets what it refuses itself.
    void give_rest(qint64 upto);
    // Where the rest of the comment or instruction being left out would be
    // given from: the last unit checked, or the one before it where it may
    // begin a "--" or a surrogate pair with the next.
    qint64 rest_from() const
    {
        const bool pending = wide ? checked_high || (leaving == Leaving::Comment && checked_last == '-')
                                  : leaving == Leaving::Comment && checked_last == '-';
        return pending ? checked - unit : checked;
    }
    // The line feeds among the units from..to.
    qint64 feeds_between(qint64 from, qint64 to) const;
    // The unit at a place of the document held.
    char32_t unit_at(qint64 place) const
    {
        const unsigned char *p = base + place;
        return !wide ? p[0] : little ? char32_t(p[0] | p[1] << 8) : char32_t(p[0] << 8 | p[1]);
    }
    // The run from its first line on is left out from here on: the
    // document up to kept_end (its head) is given.
    void leave_out(Leaving kind, qint64 kept_end, qint64 first_line);
    // The run left out ends at end: its one line feed (where it held any)
    // and its close are given.
    void left_out_ended(qint64 end);
    // Whether the reader takes the units from checked to to as content of
    // the comment or instruction left out (a comment: no "--"); final: to
    // is the content's end (a comment: no '-' last).
    bool check(qint64 to, bool final, bool comment);
    void give_to(qint64 to)
    {
        if (sink && to > given_upto)
            sink->append(reinterpret_cast<const char *>(base + given_upto), int(to - given_upto));
        given_upto = std::max(given_upto, to);
    }
    void give_close(const char *ascii)
    {
        for (; *ascii && sink; ++ascii) {
            if (wide && !little)
                sink->append('\0');
            sink->append(*ascii);
            if (wide && little)
                sink->append('\0');
        }
    }
    // After a piece: long runs begun are left out, and the document up to
    // what may yet be left out is given.
    void settle();

    void step(char32_t c);
    void open_decided(In next);
    void declaration(char32_t c);
    void reference_ended();
    // A reference to an entity of the document's own declarations: counted.
    void entity_referenced();
    void value_unit(char32_t c);
    void bytes(const char *data, qint64 size);
    // The units from..to of b stepped over in a comment, processing
    // instruction or CDATA section: the last two of them.
    void stepped_over(const unsigned char *b, qint64 from, qint64 to)
    {
        if (to > from) {
            before_last = to - from >= 2 ? b[to - 2] : last;
            last = b[to - 1];
        }
    }
    // A piece of the document once its encoding is known.
    void walk(const char *data, qint64 size)
    {
        at = walked;
        walked += size;
        bytes(data, size);
        if (leave)
            settle();
        else if (reading)
            give_to(walked);
    }
};

void TagScan::State::text_met(char32_t c)
{
    if (c == '<' || c == '&') {
        // A reference is content, whatever it stands for.
        text_ended(here, c == '&');
        open_at = here;
        return;
    }
    if (here < mark_end)
        return;
    if (text_begin < 0) {
        text_begin = here;
        text_line = line - (c == '\n');
    }
    text_nonblank = text_nonblank || !xml_blank(c);
}

void TagScan::State::text_ended(qint64 end, bool is_content)
{
    const bool text = is_content || (text_begin >= 0 && (text_nonblank || content));
    if (leaving == Leaving::Blanks) {
        // Blanks left out that prove to be text.
        lost = lost || text;
        left_out_ended(end);
        blanks_left = true;
    } else if (text) {
        resolve(true);
        content = true;
    } else if (text_begin >= 0 && end - text_begin > kLongRun) {
        leave_out(Leaving::Blanks, text_begin, text_line);
        left_out_ended(end);
        blanks_left = true;
    }
    text_begin = -1;
    text_nonblank = false;
}

void TagScan::State::item_ended(Leaving kind, qint64 kept_end, qint64 from, qint64 to, bool takes)
{
    if (leaving == kind) {
        if (!takes || !check(to, true, kind == Leaving::Comment))
            give_rest(here);
        else
            left_out_ended(here + unit);
        return;
    }
    if (to - from <= kLongRun || !takes || item_refused)
        return;
    checked = from;
    checked_last = 0;
    checked_high = false;
    if (check(to, true, kind == Leaving::Comment)) {
        leave_out(kind, kept_end, item_line);
        left_out_ended(here + unit);
    }
}

void TagScan::State::leave_out(Leaving kind, qint64 kept_end, qint64 first_line)
{
    give_to(kept_end);
    leaving = kind;
    leaving_line = first_line;
}

void TagScan::State::left_out_ended(qint64 end)
{
    // The reader meets one line feed for the run's feeds: the lines after
    // it are the document's, feeds - 1 further on.
    const qint64 feeds = line - leaving_line;
    if (feeds > 0)
        give_close("\n");
    if (leaving == Leaving::Comment)
        give_close("-->");
    else if (leaving == Leaving::Instruction)
        give_close("?>");
    if (feeds > 1) {
        line_shifts.emplace_back(leaving_line - shift + 1, shift + feeds - 1);
        shift += feeds - 1;
    }
    leaving = Leaving::None;
    given_upto = end;
}

void TagScan::State::give_rest(qint64 upto)
{
    // The reader meets one line feed for the feeds left out before the rest:
    // its lines after it are the document's, feeds - 1 further on.
    const qint64 from = rest_from();
    const qint64 feeds = line - leaving_line - feeds_between(from, upto);
    if (feeds > 0)
        give_close("\n");
    if (feeds > 1) {
        line_shifts.emplace_back(leaving_line - shift + 1, shift + feeds - 1);
        shift += feeds - 1;
    }
    leaving = Leaving::None;
    given_upto = from;
    if (sink)
        rest_at = sink->size();
    // Nothing more is left out: the reader stops at what it refuses, and
    // what follows costs no more than the file's bytes.
    leave = false;
}

qint64 TagScan::State::feeds_between(qint64 from, qint64 to) const
{
    if (!wide)
        return std::count(base + from, base + std::max(from, to), '\n');
    qint64 feeds = 0;
    for (const unsigned char *p = base + from; p + 1 < base + to; p += 2)
        feeds += (little ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1])) == '\n';
    return feeds;
}

bool TagScan::State::check(qint64 to, bool final, bool comment)
{
    const unsigned char *p = base + checked;
    const unsigned char *end = base + std::max(to, checked);
    if (wide) {
        // What was checked stays as it was where a check fails: the rest of
        // the run is then given from there (rest_from).
        end = p + ((end - p) & ~qint64(1));
        char32_t last_unit = checked_last;
        bool high = checked_high;
        for (; p < end; p += 2) {
            const char32_t u = little ? char32_t(p[0] | p[1] << 8) : char32_t(p[0] << 8 | p[1]);
            const bool low = u >= 0xDC00 && u <= 0xDFFF;
            if (high != low)
                return false;
            high = u >= 0xD800 && u <= 0xDBFF;
            if (!high && !low && !allowed_character(u))
                return false;
            if (comment && u == '-' && last_unit == '-')
                return false;
            last_unit = u;
        }
        checked_last = last_unit;
        checked_high = high;
        checked = end - base;
        return !final || (!checked_high && !(comment && checked_last == '-'));
    }
    if (one_byte) {
        for (const unsigned char *q = p; q < end; ++q)
            if (!allowed_byte[*q])
                return false;
    } else {
        if (!final) {
            // A sequence the piece cuts is checked with the next.
            const unsigned char *lead = end;
            int continuations = 0;
            while (lead > p && continuations < 3 && (lead[-1] & 0xC0) == 0x80) {
                --lead;
                ++continuations;
            }
            if (lead > p && lead[-1] >= 0xC0) {
                const unsigned char c = lead[-1];
                const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                if (length > continuations + 1)
                    end = lead - 1;
            }
        }
        if (!allowed_utf8(p, end))
            return false;
    }
    if (comment && p < end) {
        // No "--", also across two checks.
        if (checked_last == '-' && *p == '-')
            return false;
        for (const unsigned char *q = p; q < end;) {
            const void *dash = std::memchr(q, '-', std::size_t(end - q));
            if (dash == nullptr)
                break;
            q = static_cast<const unsigned char *>(dash) + 1;
            if (q < end && *q == '-')
                return false;
        }
        checked_last = end[-1];
    }
    checked = end - base;
    return !final || !(comment && checked_last == '-');
}

void TagScan::State::settle()
{
    if (lost)
        return;
    switch (leaving) {
    case Leaving::None:
        if (in == In::Text && text_begin >= 0 && !text_nonblank && !content && walked - text_begin > kLongRun
            && start_tags == 0) {
            // Before the document element blanks are no text's: left out as
            // they come.  Elsewhere they wait for their end.
            leave_out(Leaving::Blanks, text_begin, text_line);
        } else if (in == In::Comment && !item_refused && walked - 2 * unit - (item_begin + 4 * unit) > kLongRun) {
            checked = item_begin + 4 * unit;
            checked_last = 0;
            checked_high = false;
            if (check(walked - 2 * unit, false, true))
                leave_out(Leaving::Comment, item_begin + 4 * unit, item_line);
            else
                item_refused = true;
        } else if (in == In::Pi && !item_refused && !pi_target && !pi_whole && target_blank
                   && target_end > item_begin + 2 * unit && walked - unit - target_end > kLongRun) {
            checked = target_end;
            checked_last = 0;
            checked_high = false;
            if (check(walked - unit, false, false)) {
                // The reader places a refusal of an instruction's content
                // at the line its data begins on: the blanks before the
                // data and its first unit are given, so that the data
                // begins on that line should the rest prove refused.
                qint64 data = target_end;
                while (data < checked && xml_blank(unit_at(data)))
                    data += unit;
                // Its first character whole: a sequence of UTF-8, or a
                // surrogate pair.
                const char32_t first = data < checked ? unit_at(data) : 0;
                const qint64 length = wide                       ? (first >= 0xD800 && first <= 0xDBFF ? 4 : 2)
                                      : one_byte || first < 0xC0 ? 1
                                      : first >= 0xF0            ? 4
                                      : first >= 0xE0            ? 3
                                                                 : 2;
                const qint64 head_end = data + length <= checked ? data + length : target_end;
                leave_out(Leaving::Instruction, head_end, item_line + feeds_between(target_end, head_end));
            } else {
                item_refused = true;
            }
        }
        break;
    case Leaving::Comment:
        if (!check(walked - 2 * unit, false, true))
            give_rest(walked);
        break;
    case Leaving::Instruction:
        if (!check(walked - unit, false, false))
            give_rest(walked);
        break;
    case Leaving::Blanks:
        break;
    }
    if (!leave) {
        give_to(walked);
        return;
    }
    if (leaving != Leaving::None)
        return;
    // What may yet be left out waits: an opened '<', a comment or
    // instruction, blank text while nothing else came since the last tag.
    qint64 settled = walked;
    if (in == In::Open)
        settled = open_at;
    else if (in == In::Comment || in == In::Pi)
        settled = item_begin;
    else if (in == In::Text && text_begin >= 0 && !text_nonblank && !content)
        settled = text_begin;
    give_to(settled);
}

void TagScan::State::open_decided(In next)
{
    const std::u32string units = open;
    open.clear();
    in = next;
    if (next == In::Tag) {
        if (units.empty() || units[0] != '/')
            ++start_tags;
        tag_line = line;
        attributes = 0;
        if (leave)
            tag_met();
    } else {
        if (leave) {
            resolve(true);
            content = false;
        }
        dtd = Dtd::Head;
        quote = 0;
        if (next == In::Decl) {
            tag_line = line;
            declared += wide ? 2 : 1; // its '<'
        }
    }
    for (const char32_t c : units)
        step(c);
}

void TagScan::State::declaration(char32_t c)
{
    // The declaration ends at the '>' of its own part outside quotes.  In
    // its subset, the declarations' quoted literals, comments and processing
    // instructions may hold any '>', ']' or quote.
    switch (dtd) {
    case Dtd::Head:
    case Dtd::Markup:
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            if (dtd == Dtd::Head)
                in = In::Text;
            else
                dtd = Dtd::Subset;
        } else if (c == '[' && dtd == Dtd::Head) {
            dtd = Dtd::Subset;
        }
        break;
    case Dtd::Subset:
        if (c == ']')
            dtd = Dtd::Head;
        else if (c == '<')
            dtd = Dtd::SubsetOpen;
        break;
    case Dtd::SubsetOpen:
        if (c == '!') {
            dtd = Dtd::SubsetBang;
        } else if (c == '?') {
            dtd = Dtd::Pi;
            last = 0;
        } else {
            dtd = Dtd::Subset;
            declaration(c);
        }
        break;
    case Dtd::SubsetBang:
    case Dtd::SubsetDash:
        if (c == '-' && dtd == Dtd::SubsetBang) {
            dtd = Dtd::SubsetDash;
        } else if (c == '-') {
            dtd = Dtd::Comment;
            last = before_last = 0;
        } else {
            dtd = Dtd::Markup;
            quote = 0;
            declaration(c);
        }
        break;
    case Dtd::Comment:
        if (c == '>' && last == '-' && before_last == '-')
            dtd = Dtd::Subset;
        before_last = last;
        last = c;
        break;
    case Dtd::Pi:
        if (c == '>' && last == '?')
            dtd = Dtd::Subset;
        last = c;
        break;
    }
}

void TagScan::State::reference_ended()
{
    // A character's reference, or one of the five every document has, is a
    // character of text; any other names one of the document's entities.
    const std::u32string name = reference.substr(1, reference.size() - 2);
    if (name != U"lt" && name != U"gt" && name != U"amp" && name != U"apos" && name != U"quot"
        && (name.empty() || name[0] != '#'))
        entity_referenced();
    reference.clear();
    in = In::Text;
}

void TagScan::State::entity_referenced()
{
    if (declared > 0 && ++entity_references > kMaxEntityReferences && refused.line == 0)
        refused = {line, QStringLiteral("в файле больше %1 ссылок на сущности").arg(kMaxEntityReferences)};
}

void TagScan::State::value_unit(char32_t c)
{
    if (c == '&') {
        value_reference.assign(1, c);
        return;
    }
    if (value_reference.empty())
        return;
    value_reference.push_back(c);
    const bool ended = c == ';';
    if (!ended && value_reference.size() <= std::size_t(kHeldReference))
        return;
    const std::u32string name = value_reference.substr(1, value_reference.size() - (ended ? 2 : 1));
    if (name.empty()
        || (name[0] != '#' && name != U"lt" && name != U"gt" && name != U"amp" && name != U"apos" && name != U"quot"))
        entity_referenced();
    value_reference.clear();
}

void TagScan::State::step(char32_t c)
{
    if (refused.line != 0)
        return;
    if (in == In::Open) {
        // Most often a start or end tag: known from its first unit.
        if (open.empty() && c != '!' && c != '?') {
            if (c != '/')
                ++start_tags;
            tag_line = line;
            attributes = 0;
            in = In::Tag;
            if (leave)
                tag_met();
            step(c);
            return;
        }
        open.push_back(c);
        static const std::u32string comment = U"!--";
        static const std::u32string cdata = U"![CDATA[";
        if (open[0] == '?') {
            open.clear();
            in = In::Pi;
            last = before_last = 0;
            pi_target = true;
            pi_whole = false;
            pi_name.clear();
            item_begin = here - unit;
            item_line = line;
            item_refused = false;
        } else if (open[0] != '!') {
            open_decided(In::Tag);
        } else if (open == comment) {
            open.clear();
            in = In::Comment;
            last = before_last = 0;
            item_begin = here - 3 * unit;
            item_line = line;
            item_refused = false;
        } else if (open == cdata) {
            open.clear();
            in = In::CData;
            last = before_last = 0;
            if (leave) {
                resolve(true);
                content = true;
            }
        } else if (comment.compare(0, open.size(), open) != 0 && cdata.compare(0, open.size(), open) != 0) {
            open_decided(In::Decl);
        }
        return;
    }
    if (c == '\n')
        ++line;
    switch (in) {
    case In::Open:
        break;
    case In::Text:
        if (leave)
            text_met(c);
        if (c == '<') {
            in = In::Open;
        } else if (c == '&' && declared > 0) {
            reference.assign(1, U'&');
            in = In::Reference;
        }
        break;
    case In::Reference:
        if (c == '<') {
            reference.clear();
            in = In::Open;
            break;
        }
        reference.push_back(c);
        if (c == ';') {
            reference_ended();
        } else if (reference.size() > std::size_t(kHeldReference)) {
            if (reference[1] != '#')
                entity_referenced();
            reference.clear();
            in = In::LongReference;
        }
        break;
    case In::LongReference:
        if (c == '<')
            in = In::Open;
        else if (c == ';')
            in = In::Text;
        break;
    case In::Comment:
        if (c == '>' && last == '-' && before_last == '-') {
            in = In::Text;
            if (leave)
                item_ended(Leaving::Comment, item_begin + 4 * unit, item_begin + 4 * unit, here - 2 * unit, true);
        }
        before_last = last;
        last = c;
        break;
    case In::CData:
        if (c == '>' && last == ']' && before_last == ']')
            in = In::Text;
        before_last = last;
        last = c;
        break;
    case In::Pi:
        if (pi_target) {
            if (xml_blank(c) || c == '?') {
                pi_target = false;
                target_end = here;
                target_blank = xml_blank(c);
                pi_whole = pi_name.size() == 3 && (pi_name[0] | 0x20) == 'x' && (pi_name[1] | 0x20) == 'm'
                           && (pi_name[2] | 0x20) == 'l';
            } else {
                pi_name.push_back(c);
            }
        }
        if (c == '>' && last == '?') {
            in = In::Text;
            // The XML declaration is given whole; any other instruction's
            // target is its own, and ends at its close or a blank.
            const qint64 close = here - unit;
            // What was held before an XML declaration is given: the reader
            // refuses the declaration anywhere but at the document's start.
            if (leave && pi_whole)
                resolve(true);
            if (leave)
                item_ended(Leaving::Instruction, target_end, target_end, close,
                           !pi_whole && target_end > item_begin + 2 * unit && (target_blank || target_end == close));
        }
        before_last = last;
        last = c;
        break;
    case In::Decl:
        declared += wide ? 2 : 1;
        if (declared > kMaxDocumentType) {
            refused = {tag_line,
                       QStringLiteral("объявление типа документа длиннее %1 КиБ").arg(kMaxDocumentType / 1024)};
            break;
        }
        declaration(c);
        break;
    case In::Tag:
        // A start or end tag: every '=' outside quotes is one attribute.
        if (c == '>') {
            in = In::Text;
        } else if (c == '=' && ++attributes > kMaxAttributes) {
            refused = {tag_line, QStringLiteral("у элемента больше %1 атрибутов").arg(kMaxAttributes)};
        } else if (c == '"' || c == '\'') {
            quote = c;
            length = 0;
            in = In::Value;
        }
        break;
    case In::Value:
        if (c == quote) {
            in = In::Tag;
            value_reference.clear();
        } else if (length++ >= kMaxAttributeValue) {
            refused = {tag_line, QStringLiteral("значение атрибута длиннее %1 символов").arg(kMaxAttributeValue)};
        } else if (declared > 0) {
            value_unit(c);
        }
        break;
    }
}

void TagScan::State::bytes(const char *data, qint64 size)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    if (wide) {
        qint64 k = 0;
        if (odd >= 0 && size > 0) {
            here = at - 1;
            step(little ? char32_t(odd | b[0] << 8) : char32_t(odd << 8 | b[0]));
            odd = -1;
            k = 1;
        }
        for (; k + 1 < size && refused.line == 0; k += 2) {
            here = at + k;
            step(little ? char32_t(b[k] | b[k + 1] << 8) : char32_t(b[k] << 8 | b[k + 1]));
        }
        if (k < size)
            odd = b[k];
        return;
    }
    // The units step would take one at a time, taken in runs where step
    // would do no more than count their lines: text (blanks first, where the
    // reading's runs are left out), the content of a comment, a processing
    // instruction or a CDATA section, and tags and their values.  The unit
    // that ends a run is stepped.
    auto content_end = [&](qint64 from) {
        const qint64 end = run_end<RunEnd::Gt>(b, from, size, &line);
        stepped_over(b, from, end);
        return end;
    };
    qint64 k = 0;
    while (k < size && refused.line == 0) {
        switch (in) {
        case In::Text:
            if (leave) {
                // Blanks first, and then, once a unit is none, the rest to
                // the next markup or reference.
                if (at + k < mark_end)
                    k = std::min(size, mark_end - at);
                if (text_begin < 0 && k < size && b[k] != '<' && b[k] != '&') {
                    text_begin = at + k;
                    text_line = line;
                }
                if (!text_nonblank) {
                    k = run_end<RunEnd::NotXmlBlank>(b, k, size, &line);
                    text_nonblank = k < size && b[k] != '<' && b[k] != '&';
                }
                if (text_nonblank)
                    k = run_end<RunEnd::LtOrAmp>(b, k, size, &line);
            }
            // References are looked at where the document declares entities
            // of its own.
            if (!leave)
                k = declared > 0 ? run_end<RunEnd::LtOrAmp>(b, k, size, &line) : run_end<RunEnd::Lt>(b, k, size, &line);
            if (k + 1 < size && b[k] == '<' && b[k + 1] != '!' && b[k + 1] != '?') {
                // A start or end tag.
                if (leave) {
                    if (text_begin >= 0 || leaving != Leaving::None)
                        text_ended(at + k, false);
                    tag_met();
                }
                if (b[k + 1] != '/')
                    ++start_tags;
                tag_line = line;
                attributes = 0;
                in = In::Tag;
                ++k;
                continue;
            }
            break;
        case In::Comment:
            k = content_end(k);
            break;
        case In::Pi:
            if (!pi_target && !pi_whole)
                k = content_end(k);
            break;
        case In::CData:
            k = content_end(k);
            break;
        case In::Tag: {
            for (; k < size; ++k) {
                // The letters of names, past every byte that matters here.
                const unsigned char c = b[k];
                if (c > '>')
                    continue;
                if (c == '\n') {
                    ++line;
                } else if (c == '>') {
                    in = In::Text;
                    ++k;
                    break;
                } else if (c == '=') {
                    if (++attributes > kMaxAttributes) {
                        refused = {tag_line, QStringLiteral("у элемента больше %1 атрибутов").arg(kMaxAttributes)};
                        return;
                    }
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    length = 0;
                    in = In::Value;
                    ++k;
                    break;
                }
            }
            continue;
        }
        case In::Value: {
            if (declared > 0)
                break;
            const void *stop = std::memchr(b + k, int(quote), std::size_t(size - k));
            const qint64 end = stop ? static_cast<const unsigned char *>(stop) - b : size;
            if (length + (end - k) > kMaxAttributeValue) {
                refused = {tag_line, QStringLiteral("значение атрибута длиннее %1 символов").arg(kMaxAttributeValue)};
                return;
            }
            length += end - k;
            line += std::count(b + k, b + end, '\n');
            if (stop)
                in = In::Tag;
            k = stop ? end + 1 : end;
            continue;
        }
        default:
            break;
        }
        if (k < size) {
            here = at + k;
            step(b[k]);
            ++k;
        }
    }
}

TagScan::TagScan(Gives gives) : state_(std::make_unique<State>())
{
    state_->reading = gives == Gives::ReadingDocument;
}

TagScan::~TagScan() = default;

qint64 TagScan::start_tags() const
{
    return state_->start_tags;
}

TagRefusal TagScan::feed(const char *bytes, qint64 size, QByteArray *kept)
{
    State &s = *state_;
    s.base = reinterpret_cast<const unsigned char *>(bytes) - s.fed;
    s.fed += size;
    s.sink = s.reading ? kept : nullptr;
    if (!s.decided) {
        // No more is held than tells the encoding: the rest of the piece is
        // walked where it lies.
        const qint64 taken = std::min<qint64>(size, kEncodingHead - s.head.size());
        s.head.append(bytes, int(taken));
        if (s.head.size() < kEncodingHead)
            return s.refused;
        finish_head();
        bytes += taken;
        size -= taken;
    }
    s.walk(bytes, size);
    return s.refused;
}

void TagScan::finish_head()
{
    State &s = *state_;
    s.decided = true;
    const HeadEncoding encoding = head_encoding(s.head);
    s.wide = encoding.wide;
    s.little = encoding.little;
    s.leave = s.reading && encoding.shortenable;
    const auto *start = reinterpret_cast<const unsigned char *>(s.head.constData());
    if (s.head.size() >= 2 && s.wide && (start[0] == 0xFE || start[0] == 0xFF))
        s.mark_end = 2;
    else if (s.head.startsWith("\xEF\xBB\xBF"))
        s.mark_end = 3;
    s.unit = s.wide ? 2 : 1;
    s.one_byte = s.leave && !encoding.one_byte.isEmpty();
    if (s.one_byte)
        s.allowed_byte = allowed_bytes(encoding.one_byte);
    const QByteArray head = std::move(s.head);
    s.head = QByteArray();
    s.walk(head.constData(), head.size());
}

TagRefusal TagScan::finish(QByteArray *kept)
{
    State &s = *state_;
    if (s.reading)
        s.sink = kept;
    if (!s.decided)
        finish_head();
    if (s.refused.line == 0) {
        // A '<' at the very end opens a start tag for the count, as a tag
        // cut short.
        if (s.in == State::In::Open && s.open.empty())
            ++s.start_tags;
        if (s.leave) {
            // After the document element only blanks, comments and
            // processing instructions may stand, none of them content; a
            // comment or instruction cut short is given whole.
            s.here = s.walked;
            if (s.in == State::In::Text)
                s.text_ended(s.walked, false);
            else if (s.leaving != State::Leaving::None)
                s.give_rest(s.walked);
            s.resolve(false);
        }
        if (s.reading && !s.lost)
            s.give_to(s.walked);
    }
    return s.refused;
}

qint64 TagScan::held_from() const
{
    const State &s = *state_;
    if (s.leaving == State::Leaving::Comment || s.leaving == State::Leaving::Instruction)
        return s.rest_from();
    return s.leaving == State::Leaving::Blanks ? s.walked : s.given_upto;
}

qint64 TagScan::rest_given_at() const
{
    return state_->rest_at;
}

bool TagScan::lost() const
{
    return state_->lost;
}

qint64 TagScan::document_line(qint64 reader_line) const
{
    const auto &shifts = state_->line_shifts;
    const auto after = std::upper_bound(shifts.begin(), shifts.end(), std::make_pair(reader_line, qint64(-1)),
                                        [](const auto &a, const auto &b) { return a.first < b.first; });
    return after == shifts.begin() ? reader_line : reader_line + std::prev(after)->second;
}

TagRefusal oversized_tag(const QByteArray &bytes, qint64 *start_tags)
{
    TagScan scan;
    TagRefusal refusal = scan.feed(bytes.constData(), bytes.size());
    if (refusal.line == 0)
        refusal = scan.finish();
    if (start_tags)
        *start_tags = scan.start_tags();
    return refusal;
}

} // namespace qvo::io
