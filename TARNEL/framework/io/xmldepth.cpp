#include "xmldepth.h"

#include "xmlreader.h"

#include <QXmlStreamReader>

#include <limits>

namespace qvo::io {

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

} // namespace qvo::io
