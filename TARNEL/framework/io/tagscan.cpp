#include "tagscan.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <string>

namespace qvo::io {

namespace {

// Text kept of a run between two pieces of markup where a scan shortens
// what a stream reader takes, in characters.
constexpr int kKeptText = 32;
// The longest reference a shortening scan holds to tell an entity's from a
// character's; a longer one is passed on as it stands.
constexpr int kHeldReference = 64;
// The bytes a shortening scan holds back at the document's start to know
// its encoding, from its byte-order mark or its declaration.
constexpr int kEncodingHead = 1024;

bool xml_blank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether a document so begun is in an encoding in which every character
// left out of a shortened piece is left out whole: UTF-8 (which a document
// without a declaration is), UTF-16, or a declared encoding of one byte per
// character.  In any other (a stateful one, UTF-32) the reader is given the
// document as it is.
bool shortenable(const QByteArray &head)
{
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    const int n = head.size();
    auto at = [&](int k) { return k < n ? b[k] : 0x100; };
    // UTF-32 by its byte-order mark or the zeros beside its first '<'.
    if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) || (at(0) == 0 && at(1) == 0))
        return false;
    if (at(0) == '<' && at(1) == 0 && at(2) == 0)
        return false;
    // UTF-16, as oversized_tag tells it.
    if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF) || (at(0) == '<' && at(1) == 0)
        || (at(0) == 0 && at(1) == '<'))
        return true;
    int i = at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
    if (head.mid(i, 5) != "<?xml" || !xml_blank(char32_t(at(i + 5))))
        return true;
    const int close = head.indexOf("?>", i);
    if (close < 0)
        return false;
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch found = encoding.match(QString::fromLatin1(head.mid(i, close - i)));
    if (!found.hasMatch())
        return true;
    static const QRegularExpression simple(
        QStringLiteral("^(utf-?8|us-ascii|ascii|iso-?8859-[0-9]+|latin-?1|windows-125[0-9]|cp125[0-9]|koi8-[ru])$"),
        QRegularExpression::CaseInsensitiveOption);
    return simple.match(found.captured(1)).hasMatch();
}

} // namespace

// The walk over the markup: just far enough to know where start tags and
// their quoted values are.  Comments, CDATA, processing instructions and
// declarations (the document type with its internal subset) are stepped
// over; text is not looked at.  One unit (a byte, or a UTF-16 code unit) at
// a time, so that a piece may end anywhere.
struct TagScan::State
{
    enum class In { Text, Open, Comment, CData, Pi, Decl, Tag, Value, Reference, LongReference };
    // Where a declaration (a document type) stands: in its own part, or in
    // its internal subset (between its brackets) outside the subset's
    // declarations, just after a '<' there, after "<!" or "<!-", or inside
    // one of the subset's declarations, comments or processing instructions.
    enum class Dtd { Head, Subset, SubsetOpen, SubsetBang, SubsetDash, Markup, Comment, Pi };

    bool shorten = false;
    // Until the encoding is known, the document's first bytes.
    bool decided = false;
    QByteArray head;
    bool wide = false;
    bool little = false;
    // Shortening in force: asked for, in an encoding that allows it.
    bool trim = false;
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

    // What the reader takes (trim only).
    std::u32string out;
    int run = 0;
    bool run_nonblank = false;
    bool keep_character = true;
    bool pi_target = false;
    bool pi_whole = false;
    std::u32string pi_name;
    std::u32string reference;

    bool continuation(char32_t c) const { return wide ? c >= 0xDC00 && c <= 0xDFFF : c >= 0x80 && c <= 0xBF; }
    void give(char32_t c)
    {
        if (trim)
            out.push_back(c);
    }
    void give(const char *ascii)
    {
        if (trim)
            for (; *ascii; ++ascii)
                out.push_back(char32_t(*ascii));
    }
    void give(const std::u32string &units)
    {
        if (trim)
            out += units;
    }
    void start_run()
    {
        run = 0;
        run_nonblank = false;
        keep_character = true;
    }
    // A character of text, or of a CDATA section: the run's first ones,
    // and its first that is no blank, as the reader must see it there.
    void text(char32_t c)
    {
        if (!trim)
            return;
        if (!continuation(c)) {
            keep_character = run < kKeptText || (!run_nonblank && !xml_blank(c));
            if (keep_character) {
                ++run;
                run_nonblank = run_nonblank || !xml_blank(c);
            }
        }
        if (keep_character)
            out.push_back(c);
    }
    void step(char32_t c);
    void open_decided(In next);
    void declaration(char32_t c);
    void reference_ended();
    void bytes(const char *data, qint64 size);
    void take(QByteArray *kept);
    // A piece of the document once its encoding is known.
    void walk(const char *data, qint64 size, QByteArray *kept)
    {
        if (shorten && !trim && kept)
            kept->append(data, int(size));
        bytes(data, size);
        take(kept);
    }
};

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
    } else {
        dtd = State::Dtd::Head;
        quote = 0;
        if (next == In::Decl) {
            tag_line = line;
            declared += wide ? 2 : 1; // its '<'
        }
    }
    give('<');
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
    // character of text; any other entity may bring in elements of its own
    // and is passed on.
    const std::u32string name = reference.substr(1, reference.size() - 2);
    const bool character = !name.empty()
                           && (name[0] == '#' || name == U"lt" || name == U"gt" || name == U"amp" || name == U"apos"
                               || name == U"quot");
    if (!character) {
        give(reference);
    } else {
        keep_character = run < kKeptText || !run_nonblank;
        if (keep_character) {
            ++run;
            run_nonblank = true;
            give(reference);
        }
    }
    reference.clear();
    in = In::Text;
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
            give('<');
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
            give("<?");
        } else if (open[0] != '!') {
            open_decided(In::Tag);
        } else if (open == comment) {
            open.clear();
            in = In::Comment;
            last = before_last = 0;
            give("<!--");
        } else if (open == cdata) {
            open.clear();
            in = In::CData;
            last = before_last = 0;
            start_run();
            give("<![CDATA[");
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
        if (c == '<') {
            in = In::Open;
            start_run();
        } else if (c == '&' && trim) {
            reference = U"&";
            in = In::Reference;
        } else {
            text(c);
        }
        break;
    case In::Reference:
        if (c == '<') {
            give(reference);
            reference.clear();
            in = In::Open;
            start_run();
            break;
        }
        reference.push_back(c);
        if (c == ';') {
            reference_ended();
        } else if (reference.size() > std::size_t(kHeldReference)) {
            give(reference);
            reference.clear();
            in = In::LongReference;
        }
        break;
    case In::LongReference:
        if (c == '<') {
            in = In::Open;
            start_run();
            break;
        }
        give(c);
        if (c == ';')
            in = In::Text;
        break;
    case In::Comment:
        if (c == '>' && last == '-' && before_last == '-') {
            in = In::Text;
            give("-->");
        }
        before_last = last;
        last = c;
        break;
    case In::CData:
        if (c == '>' && last == ']' && before_last == ']') {
            in = In::Text;
            give("]]>");
        } else {
            text(c);
        }
        before_last = last;
        last = c;
        break;
    case In::Pi:
        if (pi_target) {
            if (xml_blank(c) || c == '?') {
                pi_target = false;
                pi_whole = pi_name.size() == 3 && (pi_name[0] | 0x20) == 'x' && (pi_name[1] | 0x20) == 'm'
                           && (pi_name[2] | 0x20) == 'l';
            } else {
                pi_name.push_back(c);
                give(c);
            }
        }
        if (pi_whole)
            give(c);
        if (c == '>' && last == '?') {
            in = In::Text;
            if (!pi_whole)
                give("?>");
        }
        before_last = last;
        last = c;
        break;
    case In::Decl:
        give(c);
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
        give(c);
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
        give(c);
        if (c == quote) {
            in = In::Tag;
        } else if (length++ >= kMaxAttributeValue) {
            refused = {tag_line, QStringLiteral("значение атрибута длиннее %1 символов").arg(kMaxAttributeValue)};
        }
        break;
    }
}

void TagScan::State::bytes(const char *data, qint64 size)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    if (!wide) {
        // The units step would take one at a time, taken in runs: text where
        // nothing is kept, tags and their values (passed on as they are), a
        // comment's or a processing instruction's content (never passed on).
        qint64 k = 0;
        while (k < size && refused.line == 0) {
            if (in == In::Text && !trim) {
                for (; k < size && b[k] != '<'; ++k)
                    line += b[k] == '\n';
                if (k + 1 < size && b[k + 1] != '!' && b[k + 1] != '?') {
                    // A start or end tag.
                    if (b[k + 1] != '/')
                        ++start_tags;
                    tag_line = line;
                    attributes = 0;
                    in = In::Tag;
                    give('<');
                    ++k;
                    continue;
                }
            } else if (in == In::Tag) {
                const qint64 from = k;
                for (; k < size; ++k) {
                    const unsigned char c = b[k];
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
                if (trim)
                    out.append(b + from, b + k);
                continue;
            } else if (in == In::Value) {
                const void *stop = std::memchr(b + k, int(quote), std::size_t(size - k));
                const qint64 end = stop ? static_cast<const unsigned char *>(stop) - b : size;
                if (length + (end - k) > kMaxAttributeValue) {
                    refused = {tag_line,
                               QStringLiteral("значение атрибута длиннее %1 символов").arg(kMaxAttributeValue)};
                    return;
                }
                length += end - k;
                line += std::count(b + k, b + end, '\n');
                if (stop)
                    in = In::Tag;
                const qint64 next = stop ? end + 1 : end;
                if (trim)
                    out.append(b + k, b + next);
                k = next;
                continue;
            } else if (in == In::Comment || (in == In::Pi && !pi_target && !pi_whole)) {
                const void *stop = std::memchr(b + k, '>', std::size_t(size - k));
                const qint64 end = stop ? static_cast<const unsigned char *>(stop) - b : size;
                if (end > k) {
                    line += std::count(b + k, b + end, '\n');
                    before_last = end - k >= 2 ? b[end - 2] : last;
                    last = b[end - 1];
                    k = end;
                    continue;
                }
            }
            if (k < size) {
                step(b[k]);
                ++k;
            }
        }
        return;
    }
    qint64 k = 0;
    if (odd >= 0 && size > 0) {
        step(little ? char32_t(odd | b[0] << 8) : char32_t(odd << 8 | b[0]));
        odd = -1;
        k = 1;
    }
    for (; k + 1 < size && refused.line == 0; k += 2)
        step(little ? char32_t(b[k] | b[k + 1] << 8) : char32_t(b[k] << 8 | b[k + 1]));
    if (k < size)
        odd = b[k];
}

void TagScan::State::take(QByteArray *kept)
{
    if (!kept || !trim)
        return;
    if (!wide) {
        const int at = kept->size();
        kept->resize(at + int(out.size()));
        for (std::size_t k = 0; k < out.size(); ++k)
            (*kept)[at + int(k)] = char(out[k]);
    } else {
        for (const char32_t c : out) {
            const char low = char(c & 0xFF);
            const char high = char(c >> 8 & 0xFF);
            kept->append(little ? low : high);
            kept->append(little ? high : low);
        }
    }
    out.clear();
}

TagScan::TagScan(Gives gives) : state_(std::make_unique<State>())
{
    state_->shorten = gives == Gives::ShortenedDocument;
}

TagScan::~TagScan() = default;

qint64 TagScan::start_tags() const
{
    return state_->start_tags;
}

TagRefusal TagScan::feed(const char *bytes, qint64 size, QByteArray *kept)
{
    State &s = *state_;
    if (!s.decided) {
        // No more is held than tells the encoding: the rest of the piece is
        // walked where it lies (the whole reading passes the whole file as
        // one piece).
        const qint64 taken = std::min<qint64>(size, kEncodingHead - s.head.size());
        s.head.append(bytes, int(taken));
        if (s.head.size() < kEncodingHead)
            return s.refused;
        finish_head(kept);
        bytes += taken;
        size -= taken;
    }
    s.walk(bytes, size, kept);
    return s.refused;
}

void TagScan::finish_head(QByteArray *kept)
{
    State &s = *state_;
    s.decided = true;
    const auto *b = reinterpret_cast<const unsigned char *>(s.head.constData());
    const int n = s.head.size();
    // UTF-16 announces itself by its byte-order mark or by the zero byte
    // beside the document's first '<'.
    const bool le = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0));
    const bool be = n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<'));
    s.wide = le || be;
    s.little = le;
    s.trim = s.shorten && shortenable(s.head);
    const QByteArray head = std::move(s.head);
    s.head = QByteArray();
    s.walk(head.constData(), head.size(), kept);
}

TagRefusal TagScan::finish(QByteArray *kept)
{
    State &s = *state_;
    if (!s.decided)
        finish_head(kept);
    if (s.refused.line == 0) {
        // A '<' at the very end opens a start tag for the count, as a tag
        // cut short.
        if (s.in == State::In::Open && s.open.empty())
            ++s.start_tags;
        if (s.in == State::In::Open) {
            s.give('<');
            s.give(s.open);
        } else if (s.in == State::In::Reference) {
            s.give(s.reference);
        }
        s.take(kept);
    }
    return s.refused;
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
