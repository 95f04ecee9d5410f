/*
 * Moves configuration objects to and from strings by way of real files, so that the tests pass
 * through ConfFile's own saving and loading. Each call makes its own temporary directory, which
 * lives until the function returns and so outlasts the reading of the file. A fragment takes
 * another path: it goes from a buffer in memory through DOMArchive into the object. What fails to
 * open, write or parse here is thrown as std::runtime_error.
 */
#include "model_test_util.h"

#include "conffile.h"
#include "domarchive.h"

#include <QBuffer>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace modeltest {

namespace {

std::string read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

std::string save_to_string(qvo::io::ISerializable *root)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.zorcfg"));
    qvo::io::ConfFile file(root);
    file.save_as(path.toStdString());
    return read_all(path);
}

void load_from_string(qvo::io::ISerializable *root, const std::string &text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.zorcfg"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write the test file");
    // Closing flushes what QFile still buffers; without it the load below could read an empty or
    // cut file.
    out.close();
    qvo::io::ConfFile file(root);
    file.load(path.toStdString());
}

void read_fragment(qvo::io::ISerializable *root, const std::string &text)
{
    QByteArray bytes = QByteArray::fromStdString(text);
    QBuffer buffer(&bytes);
    qvo::io::DOMArchive archive;
    if (archive.read(&buffer) != 0)
        throw std::runtime_error("the fragment does not parse: " + text);
    archive.deserialize(root);
}

std::string fixture(const std::string &name)
{
    const QByteArray root = qgetenv("ZOR_TEST_SOURCE_DIR");
    return read_all(QString::fromLocal8Bit(root) + QStringLiteral("/tests/model/fixtures/")
                    + QString::fromStdString(name));
}

} // namespace modeltest
