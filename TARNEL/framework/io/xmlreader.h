#pragma once

#include <QStringRef>

class QXmlStreamReader;

namespace qvo::io {

// Sets up a stream reader as the archive reads documents: the structure
// limits' scan, the reading's tree and the decision whether a document is of
// a class (documentkind.h) all go through it, so that they see the same
// elements.
void set_up_xml_reader(QXmlStreamReader *reader);

// The tag of the element a stream reader set up so stands at: its name as
// written, prefix included.  The one place that names an element, for the
// tree the reading walks and for the decision whether a document is of a
// class (documentkind.h): where one took the local name and the other the
// prefixed one, a document whose sections bear a prefix was taken for a
// configuration that the reading then found empty.
QStringRef element_tag(const QXmlStreamReader &reader);

} // namespace qvo::io
