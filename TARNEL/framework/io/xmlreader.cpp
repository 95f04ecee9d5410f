#include "xmlreader.h"

#include <QXmlStreamReader>

namespace qvo::io {

void set_up_xml_reader(QXmlStreamReader *reader)
{
    // Prefixes are parts of plain tag names here, as the archive writes and
    // reads them; namespace processing would refuse undeclared ones.
    reader->setNamespaceProcessing(false);
}

QStringRef element_tag(const QXmlStreamReader &reader)
{
    return reader.qualifiedName();
}

} // namespace qvo::io
