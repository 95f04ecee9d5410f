#pragma once

#include "serialization.h"

#include <QByteArray>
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

} // namespace iotest
