/*
 * Gives the archive tests their plumbing: objects to XML bytes and back, whole files in and out,
 * and a printed form of a DOM that can be compared as text. The object helpers each build a fresh
 * DOMArchive, so no state passes from one call to the next. Failures surface in different ways:
 * read_bytes and write_bytes throw std::runtime_error, read_xml returns the parse status, and
 * write_long returns false.
 */
#include "iotesthelpers.h"

#include "domarchive.h"
#include "qfileerror.h"
#include "xmlblank.h"

#include <QBuffer>
#include <QDomElement>
#include <QFile>
#include <QStringList>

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
    // QBuffer needs a byte array it may modify, and xml is const.
    QByteArray copy = xml;
    QBuffer buffer(&copy);
    qvo::io::DOMArchive archive;
    const int status = archive.read(&buffer);
    // Runs even after a failed parse, so callers must check the returned status.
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
    // Outside the try block, so a failure to write the input escapes instead of being returned as
    // the refusal's text.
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

bool write_long(const QString &path, const QByteArray &before, const QByteArray &filler, qint64 bytes,
                const QByteArray &after)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(before) != before.size())
        return false;
    // Whole pieces are written, so the amount rounds up: a one-byte filler and bytes = 1 still
    // give 1048576 bytes. The filler must not be empty, or written would not advance.
    const QByteArray piece = filler.repeated(1024 * 1024);
    for (qint64 written = 0; written < bytes; written += piece.size())
        if (file.write(piece) != piece.size())
            return false;
    return file.write(after) == after.size() && file.flush();
}

void dump_reading_view(const QDomNode &element, int level, QString *out)
{
    const QString indent(2 * level, QLatin1Char(' '));
    const QDomElement e = element.toElement();
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int k = 0; k < map.count(); ++k)
        attributes << map.item(k).nodeName() + QLatin1Char('=') + map.item(k).nodeValue();
    // QDomNamedNodeMap promises no order, so sorting makes two dumps comparable.
    attributes.sort();
    *out += indent + QStringLiteral("E ") + e.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))
            + QLatin1Char('\n');
    QString run;
    auto end_run = [&] {
        if (!qvo::io::blank_text(run))
            *out += indent + QStringLiteral("  T ") + run + QLatin1Char('\n');
        run.clear();
    };
    // A comment matches neither branch and leaves the run open: a, a comment, then b print as one
    // line, T ab.
    for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.isText()) {
            run += c.toText().data();
        } else if (c.isElement()) {
            end_run();
            dump_reading_view(c, level + 1, out);
        }
    }
    end_run();
}

} // namespace iotest
