#include "iotesthelpers.h"

#include "domarchive.h"
#include "qfileerror.h"

#include <QBuffer>
#include <QFile>

#include <stdexcept>

namespace iotest {

QByteArray write_xml(qvo::io::ISerializable *root)
{
    qvo::io::DOMArchive archive;
    archive.indent = 0;
    archive.serialize(root);
    return archive.toByteArray(0);
}

int read_xml(const QByteArray &xml, qvo::io::ISerializable *root)
{
    QByteArray copy = xml;
    QBuffer buffer(&copy);
    qvo::io::DOMArchive archive;
    const int status = archive.read(&buffer);
    archive.deserialize(root);
    return status;
}

QByteArray read_bytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

std::string read_error(const QByteArray &xml, const QString &path)
{
    write_bytes(path, xml);
    qvo::io::DOMArchive archive;
    archive.set_throw(true);
    try {
        archive.read_file(path.toStdString());
    } catch (const qvo::utils::QFileError &e) {
        return std::string("QFileError: ") + e.what();
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "(no exception)";
}

QString fixture(const char *name)
{
    return qEnvironmentVariable("ZOR_TEST_SOURCE_DIR") + QStringLiteral("/tests/io/fixtures/") + QLatin1String(name);
}

} // namespace iotest
