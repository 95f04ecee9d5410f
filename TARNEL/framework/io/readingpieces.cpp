#include "readingpieces.h"

#include "headencoding.h"

#include <cstdint>
#include <cstring>

namespace qvo::io {

namespace {

// Bytes a piece holds, about.
constexpr int kPieceBytes = 64 * 1024;
// The most items held while waiting for the next tag: past them, they are
// given as content (their blank texts too), which changes nothing the tree
// holds and keeps the held list small.
constexpr std::size_t kMostHeld = 4096;

bool blank_byte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool all_blank(const char *from, const char *to)
{
    for (const char *p = from; p < to; ++p)
        if (!blank_byte(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// Whether the bytes are characters XML allows, in well-formed UTF-8, none of
// them U+FFFD to U+FFFF (a reader may take U+FFFD for a decoding failure).
bool allowed_characters(const unsigned char *p, const unsigned char *end)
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
        if (c < 0x80) {
            if (c < 0x20 && !blank_byte(c))
                return false;
            ++p;
            continue;
        }
        int length;
        char32_t code;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates, and past the last character.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFFFD && code <= 0xFFFF))
            return false;
        p += length;
    }
    return true;
}

} // namespace

ReadingPieces::ReadingPieces(const QByteArray &document)
    : document_(document), bytes_(document_.constData()), size_(document_.size()),
      shortens_(head_encoding(document_.left(kEncodingHead)).utf8())
{}

QByteArray ReadingPieces::next()
{
    if (!shortens_) {
        // Given whole, once.
        if (at_ == size_)
            return QByteArray();
        at_ = size_;
        return document_;
    }
    out_.clear();
    while (out_.size() < kPieceBytes && at_ < size_)
        step();
    // After the document element only blanks, comments and processing
    // instructions may stand: none of them is content.
    if (at_ == size_)
        give_held(false);
    return out_;
}

void ReadingPieces::step()
{
    const char *const b = bytes_;
    if (b[at_] != '<') {
        const void *lt = std::memchr(b + at_, '<', std::size_t(size_ - at_));
        const qint64 end = lt ? static_cast<const char *>(lt) - b : size_;
        if (!content_ && all_blank(b + at_, b + end)) {
            hold({Held::Kind::Blanks, at_, end, end});
        } else {
            give_held(true);
            content_ = true;
            give(at_, end);
        }
        at_ = end;
        return;
    }
    auto starts = [&](const char *text) {
        const qint64 length = qint64(std::strlen(text));
        return size_ - at_ >= length && std::memcmp(b + at_, text, std::size_t(length)) == 0;
    };
    if (starts("<!--")) {
        const qint64 close = closed_by(at_ + 4, "-->");
        const qint64 end = close < 0 ? size_ : close + 3;
        const auto *content = reinterpret_cast<const unsigned char *>(b + at_ + 4);
        const qint64 length = close - (at_ + 4);
        const bool plain = close >= 0 && (length == 0 || content[length - 1] != '-')
                           && closed_by(at_ + 4, "--") == close && allowed_characters(content, content + length);
        hold_or_give(plain, {Held::Kind::Comment, at_, end, end});
        return;
    }
    if (starts("<?")) {
        qint64 target = at_ + 2;
        while (target < size_ && !blank_byte(static_cast<unsigned char>(b[target])) && b[target] != '?')
            ++target;
        const qint64 close = closed_by(target, "?>");
        const qint64 end = close < 0 ? size_ : close + 2;
        const bool declaration = target - (at_ + 2) == 3 && (b[at_ + 2] | 0x20) == 'x' && (b[at_ + 3] | 0x20) == 'm'
                                 && (b[at_ + 4] | 0x20) == 'l';
        // The target ends the instruction or a blank follows it.
        const bool plain = close >= 0 && !declaration
                           && (close == target || blank_byte(static_cast<unsigned char>(b[target])))
                           && allowed_characters(reinterpret_cast<const unsigned char *>(b + target),
                                                 reinterpret_cast<const unsigned char *>(b + close));
        hold_or_give(plain, {Held::Kind::Instruction, at_, end, target});
        return;
    }
    qint64 end;
    if (starts("<![CDATA[")) {
        // Text, whatever it holds.
        give_held(true);
        content_ = true;
        const qint64 close = closed_by(at_ + 9, "]]>");
        end = close < 0 ? size_ : close + 3;
    } else if (starts("<!")) {
        give_held(true);
        content_ = false;
        end = declaration_end(at_);
    } else {
        // A start or end tag: the blank text since the last one is none.
        give_held(content_);
        content_ = false;
        end = tag_end(at_);
    }
    give(at_, end);
    at_ = end;
}

void ReadingPieces::hold(const Held &held)
{
    held_.push_back(held);
    // Within a text, in its place: a carriage return before it and a line
    // feed after it are two line ends, not one.
    if (content_ || held_.size() > kMostHeld)
        give_held(true);
}

void ReadingPieces::hold_or_give(bool plain, const Held &held)
{
    if (plain) {
        hold(held);
    } else {
        give_held(true);
        give(held.begin, held.end);
    }
    at_ = held.end;
}

void ReadingPieces::give_held(bool content)
{
    for (const Held &h : held_) {
        switch (h.kind) {
        case Held::Kind::Blanks:
            if (content)
                give(h.begin, h.end);
            break;
        case Held::Kind::Comment:
            give("<!---->");
            break;
        case Held::Kind::Instruction:
            give("<?");
            give(h.begin + 2, h.target_end);
            give("?>");
            break;
        }
    }
    held_.clear();
}

void ReadingPieces::give(qint64 begin, qint64 end)
{
    out_.append(bytes_ + begin, int(end - begin));
}

void ReadingPieces::give(const char *text)
{
    out_.append(text);
}

qint64 ReadingPieces::closed_by(qint64 from, const char *close) const
{
    // Its first byte found by memchr, then the rest compared: memmem is
    // told the whole rest of the document, which a checking build's
    // interceptor then walks at every call.
    const qint64 length = qint64(std::strlen(close));
    for (qint64 at = from; size_ - at >= length;) {
        const void *first = std::memchr(bytes_ + at, close[0], std::size_t(size_ - at - length + 1));
        if (first == nullptr)
            return -1;
        at = static_cast<const char *>(first) - bytes_;
        if (std::memcmp(bytes_ + at, close, std::size_t(length)) == 0)
            return at;
        ++at;
    }
    return -1;
}

qint64 ReadingPieces::tag_end(qint64 at) const
{
    char quote = 0;
    for (qint64 k = at + 1; k < size_; ++k) {
        const char c = bytes_[k];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return size_;
}

qint64 ReadingPieces::declaration_end(qint64 at) const
{
    // A document type's internal subset nests declarations, comments and
    // processing instructions of its own; quotes hide what they hold.
    int brackets = 0;
    char quote = 0;
    for (qint64 k = at + 2; k < size_; ++k) {
        const char c = bytes_[k];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '<' && size_ - k >= 4 && std::memcmp(bytes_ + k, "<!--", 4) == 0) {
            const qint64 close = closed_by(k + 4, "-->");
            if (close < 0)
                return size_;
            k = close + 2;
        } else if (c == '<' && size_ - k >= 2 && bytes_[k + 1] == '?') {
            const qint64 close = closed_by(k + 2, "?>");
            if (close < 0)
                return size_;
            k = close + 1;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return k + 1;
        }
    }
    return size_;
}

} // namespace qvo::io
