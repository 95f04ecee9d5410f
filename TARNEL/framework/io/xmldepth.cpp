#include "xmldepth.h"

#include <QXmlStreamReader>

namespace qvo::io {

void set_up_xml_reader(QXmlStreamReader *reader)
{
    // Prefixes are parts of plain tag names here, as the archive writes and
    // reads them; namespace processing would refuse undeclared ones.
    reader->setNamespaceProcessing(false);
}

qint64 line_deeper_than(const QByteArray &bytes, int max_depth)
{
    QXmlStreamReader reader(bytes);
    set_up_xml_reader(&reader);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > max_depth)
                return reader.lineNumber();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return 0;
}

QString too_deep_message(const QString &file_name, qint64 line, int max_depth)
{
    const QString where = file_name.isEmpty() ? QStringLiteral("Строка %1").arg(line)
                                              : QStringLiteral("Файл %1, строка %2").arg(file_name).arg(line);
    return QStringLiteral("%1: элементы вложены глубже %2 уровней").arg(where).arg(max_depth);
}

} // namespace qvo::io
