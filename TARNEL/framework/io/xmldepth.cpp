#include "xmldepth.h"

#include "xmlerrortext.h"

#include <QXmlStreamReader>

#include <limits>
#include <string>

namespace qvo::io {

void set_up_xml_reader(QXmlStreamReader *reader)
{
    // Prefixes are parts of plain tag names here, as the archive writes and
    // reads them; namespace processing would refuse undeclared ones.
    reader->setNamespaceProcessing(false);
}

TagRefusal StructureLimits::enter(const QXmlStreamReader &reader)
{
    if (++depth_ > max_depth_)
        return {reader.lineNumber(), QStringLiteral("элементы вложены глубже %1 уровней").arg(max_depth_)};
    if (++elements_ > max_elements_)
        return {reader.lineNumber(), QStringLiteral("в файле больше %1 элементов").arg(max_elements_)};
    return {};
}

namespace {

// Reads bytes with a stream reader, without recursion, up to the first start
// tag deeper than max_depth or past max_elements; a document that is not
// well-formed is read up to its first error, where the parse will stop as
// well.  Elements that entities bring in are counted as the parser sees them.
TagRefusal scan_structure(const QByteArray &bytes, int max_depth, qint64 max_elements)
{
    QXmlStreamReader reader(bytes);
    set_up_xml_reader(&reader);
    StructureLimits limits(max_depth, max_elements);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (TagRefusal refusal = limits.enter(reader); refusal.line != 0)
                return refusal;
            break;
        case QXmlStreamReader::EndElement:
            limits.leave();
            break;
        default:
            break;
        }
    }
    return {};
}

} // namespace

qint64 line_deeper_than(const QByteArray &bytes, int max_depth)
{
    return scan_structure(bytes, max_depth, std::numeric_limits<qint64>::max()).line;
}

TagRefusal oversized_structure(const QByteArray &bytes)
{
    return scan_structure(bytes, kMaxElementDepth, kMaxElements);
}

namespace {

// Walks the markup of units (bytes or UTF-16 code units) just far enough to
// know where start tags and their quoted values are.  Comments, CDATA,
// processing instructions and declarations (the document type with its
// internal subset) are stepped over; text is not looked at.
template<typename Unit>
TagRefusal scan_tags(const Unit *units, std::size_t size, qint64 *start_tags)
{
    qint64 line = 1;
    std::size_t i = 0;
    auto at = [&](std::size_t k) -> char32_t { return k < size ? char32_t(units[k]) : 0; };
    auto starts = [&](std::size_t k, const char *ascii) {
        for (; *ascii; ++ascii, ++k)
            if (at(k) != char32_t(*ascii))
                return false;
        return true;
    };
    // Moves past the next occurrence of end, counting lines on the way.
    auto skip_past = [&](const char *end) {
        while (i < size && !starts(i, end)) {
            if (units[i] == '\n')
                ++line;
            ++i;
        }
        i += std::char_traits<char>::length(end);
    };
    while (i < size) {
        const char32_t c = units[i];
        if (c == '\n')
            ++line;
        if (c != '<') {
            ++i;
            continue;
        }
        if (starts(i, "<!--")) {
            i += 4;
            skip_past("-->");
        } else if (starts(i, "<![CDATA[")) {
            i += 9;
            skip_past("]]>");
        } else if (starts(i, "<?")) {
            i += 2;
            skip_past("?>");
        } else if (starts(i, "<!")) {
            // A declaration ends at the '>' outside quotes and outside its
            // internal subset; the subset's own declarations nest in it.
            int brackets = 0;
            char32_t quote = 0;
            for (++i; i < size; ++i) {
                const char32_t d = units[i];
                if (d == '\n')
                    ++line;
                if (quote) {
                    if (d == quote)
                        quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '[') {
                    ++brackets;
                } else if (d == ']') {
                    --brackets;
                } else if (d == '>' && brackets <= 0) {
                    ++i;
                    break;
                }
            }
        } else {
            // A start or end tag: every '=' outside quotes is one attribute.
            const qint64 tag_line = line;
            if (at(i + 1) != '/')
                ++*start_tags;
            int attributes = 0;
            for (++i; i < size && units[i] != '>'; ++i) {
                const char32_t d = units[i];
                if (d == '\n')
                    ++line;
                if (d == '=' && ++attributes > kMaxAttributes)
                    return {tag_line, QStringLiteral("у элемента больше %1 атрибутов").arg(kMaxAttributes)};
                if (d == '"' || d == '\'') {
                    std::size_t length = 0;
                    for (++i; i < size && units[i] != d; ++i, ++length) {
                        if (units[i] == '\n')
                            ++line;
                        if (length >= std::size_t(kMaxAttributeValue))
                            return {tag_line,
                                    QStringLiteral("значение атрибута длиннее %1 символов").arg(kMaxAttributeValue)};
                    }
                }
            }
            ++i;
        }
    }
    return {};
}

} // namespace

TagRefusal oversized_tag(const QByteArray &bytes, qint64 *start_tags)
{
    qint64 ignored = 0;
    if (!start_tags)
        start_tags = &ignored;
    *start_tags = 0;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const std::size_t n = std::size_t(bytes.size());
    // UTF-16 announces itself by its byte-order mark or by the zero byte
    // beside the document's first '<'.
    const bool le = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0));
    const bool be = n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<'));
    if (!le && !be)
        return scan_tags(b, n, start_tags);
    std::u16string units(n / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k)
        units[k] = le ? char16_t(b[2 * k] | b[2 * k + 1] << 8) : char16_t(b[2 * k] << 8 | b[2 * k + 1]);
    return scan_tags(units.data(), units.size(), start_tags);
}

} // namespace qvo::io
