// Fuzz target of the configuration reader: the input is a configuration file
// that ConfFile loads into a fresh Config.  Refusing it with an exception of
// the configuration layer (std::runtime_error and its kin) is fine; anything
// else (a crash, a sanitizer report, another exception) is a finding.  A file
// that loads is saved again, and what the model wrote must load back and save
// to the same bytes: otherwise an operator's next start would lose the file.
// Whatever the decision takes for a configuration (document_kind) and the
// reading reads must hold a section the reading reads as its own content:
// otherwise the load would give the defaults, and the next save write them
// over the document.

#include "conffile.h"
#include "config.h"
#include "documentkind.h"
#include "domarchive.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The files of one fuzzing process, in a folder of its own (libFuzzer's
// workers run side by side).
struct Scratch
{
    QTemporaryDir dir;
    std::string input = dir.filePath(QStringLiteral("input.zorcfg")).toStdString();
    std::string saved = dir.filePath(QStringLiteral("saved.zorcfg")).toStdString();
    std::string again = dir.filePath(QStringLiteral("again.zorcfg")).toStdString();
};

Scratch &scratch()
{
    static Scratch s;
    if (!s.dir.isValid()) {
        std::fprintf(stderr, "fuzz_conffile: no scratch folder\n");
        std::abort();
    }
    return s;
}

void write_bytes(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz_conffile: cannot write %s\n", path.c_str());
        std::abort();
    }
}

QByteArray read_bytes(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_conffile: cannot read %s\n", path.c_str());
        std::abort();
    }
    return file.readAll();
}

} // namespace

// The decision and the reading agree: aborts where the decision takes the
// bytes for a configuration that the reading, reading them whole, finds
// none of the configuration's sections in.
void check_decision(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    zor::device::Config probe;
    const qvo::io::IMetaobject &metaobject = *probe.metaobject();
    if (qvo::io::document_kind(bytes, metaobject) != qvo::io::DocumentKind::Of)
        return;
    QBuffer buffer;
    buffer.setData(bytes);
    qvo::io::DOMArchive archive;
    if (archive.read(&buffer) == 0 && !archive.is_document_of(metaobject)) {
        std::fprintf(stderr, "fuzz_conffile: taken for a configuration, read as none\n");
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Scratch &s = scratch();
    check_decision(data, size);
    write_bytes(s.input, data, size);

    zor::device::Config config;
    qvo::io::ConfFile file(&config);
    try {
        file.load(s.input);
    } catch (const std::runtime_error &) {
        return 0; // refused: the configuration layer's way to say so
    }

    // From here on every exception is a finding: the model must read back
    // whatever it writes.
    file.save_as(s.saved);
    zor::device::Config reread;
    qvo::io::ConfFile rereadFile(&reread);
    rereadFile.load(s.saved);
    rereadFile.save_as(s.again);
    if (read_bytes(s.saved) != read_bytes(s.again)) {
        std::fprintf(stderr, "fuzz_conffile: the saved configuration reads back differently\n");
        std::abort();
    }
    return 0;
}
