#pragma once

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

namespace qvo::io {

// The deepest nesting of elements that the archive reads.  Qt's DOM parser
// recurses once per level and overflows the stack somewhere past ten
// thousand; the files the configuration model writes nest some 15 deep.
constexpr int kMaxElementDepth = 64;

// Sets up a stream reader as the archive reads documents: both the depth
// scan and the DOM parse go through it, so that they see the same elements.
void set_up_xml_reader(QXmlStreamReader *reader);

// The line of the first start tag of bytes that lies deeper than max_depth
// (the document element is at depth 1), or 0 when none does.  Reads the
// document once with a stream reader, without recursion; a document that is
// not well-formed is scanned up to its first error, where the parse will
// stop as well.
qint64 line_deeper_than(const QByteArray &bytes, int max_depth);

// The error text of a document nested too deep, naming the file (when there
// is one), the line and the limit.
QString too_deep_message(const QString &file_name, qint64 line, int max_depth);

} // namespace qvo::io
