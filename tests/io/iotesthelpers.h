#pragma once

#include "serialization.h"

#include <QByteArray>
#include <QString>

namespace iotest {

// The document of root as the configuration file holds it (indentation 0).
QByteArray write_xml(qvo::io::ISerializable *root);
// Parses xml and reads root from it; returns the parse status.
int read_xml(const QByteArray &xml, qvo::io::ISerializable *root);
QByteArray read_bytes(const QString &path);
void write_bytes(const QString &path, const QByteArray &bytes);
// A file under the repository's tests/io/fixtures.
QString fixture(const char *name);

} // namespace iotest
