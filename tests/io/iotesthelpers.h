#pragma once

#include "serialization.h"

#include <QByteArray>
#include <QDomNode>
#include <QString>

#include <string>

namespace iotest {

// The document of root as the configuration file holds it (indentation 0).
QByteArray write_xml(qvo::io::ISerializable *root);
// Parses xml and reads root from it; returns the parse status.
int read_xml(const QByteArray &xml, qvo::io::ISerializable *root);
QByteArray read_bytes(const QString &path);
void write_bytes(const QString &path, const QByteArray &bytes);
// Writes xml to path and reads it as the configuration file is read: the
// refusal's text ("QFileError: " before a file error's), or "(no exception)".
std::string read_error(const QByteArray &xml, const QString &path);
// A file under the repository's tests/io/fixtures.
QString fixture(const char *name);
// Writes before, then filler repeated to about bytes, then after, a
// mebibyte at a time; false where the disk took less.
bool write_long(const QString &path, const QByteArray &before, const QByteArray &filler, qint64 bytes,
                const QByteArray &after);
// What the reading takes of an element of Qt's DOM, a line a node, children
// indented under their element: "E name a=v ..." (attributes in name order)
// and "T text": comments, processing instructions and entity references are
// no nodes, the text around them one text, and text of blanks alone none.
void dump_reading_view(const QDomNode &element, int level, QString *out);

} // namespace iotest
