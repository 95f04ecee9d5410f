// Fuzz target of the configuration reader: the input is a configuration file
// that ConfFile loads into a fresh Config.  Refusing it with an exception of
// the configuration layer (std::runtime_error and its kin) is fine; anything
// else (a crash, a sanitizer report, another exception) is a finding.  A file
// that loads is saved again, and what the model wrote must load back and save
// to the same bytes: otherwise an operator's next start would lose the file.
// Whatever the decision takes for a configuration (document_kind) and the
// reading reads must hold a section the reading reads as its own content:
// otherwise the load would give the defaults, and the next save write them
// over the document.  And what the model wrote, with comments and
// processing instructions put between its tags, headings, lines and note
// elements beside the elements that hold the fields' content, note elements
// beside a null pointer's "NULL", and blanks around the values that are no
// strings, at places the input chooses, must
// read back to the same values: people annotate their files.

#include "annotations.h"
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
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The files of one fuzzing process, in a folder of its own (libFuzzer's
// workers run side by side).
struct Scratch
{
    QTemporaryDir dir;
    std::string input = dir.filePath(QStringLiteral("input.zorcfg")).toStdString();
    std::string saved = dir.filePath(QStringLiteral("saved.zorcfg")).toStdString();
    std::string again = dir.filePath(QStringLiteral("again.zorcfg")).toStdString();
    std::string annotated = dir.filePath(QStringLiteral("annotated.zorcfg")).toStdString();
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

// Notes put into the saved file at places chosen from the input change no
// value: aborts where the annotated file does not read back to the bytes the
// model wrote.
void check_annotations(const std::uint8_t *data, std::size_t size, const QByteArray &saved)
{
    const Scratch &s = scratch();
    std::uint64_t seed = 1469598103934665603ull;
    for (std::size_t k = 0; k < size; ++k)
        seed = (seed ^ data[k]) * 1099511628211ull;
    const std::string text = saved.toStdString();
    modeltest::NotePlaces random(seed);
    const std::vector<modeltest::Note> &notes = modeltest::kinds_of_note();
    const std::vector<std::string> &asides = modeltest::kinds_of_aside();
    const std::vector<std::string> &blanks = modeltest::kinds_of_blanks();
    // The configuration's strings keep their blanks; every other value's
    // text may stand between blanks.
    static const std::set<std::string> strings = {"rsname", "datetime"};
    std::vector<modeltest::Insert> inserts;
    for (const modeltest::Place &place : random.some_of(modeltest::places_between_tokens(text), 1 + seed % 13)) {
        const modeltest::Note &note = notes[random.next() % notes.size()];
        inserts.push_back({place.at, note.blanks && !place.between_tags ? notes.front().text : note.text});
    }
    for (const std::size_t at : modeltest::places_beside_content(text))
        if (random.next() % (1 + seed % 5) == 0)
            inserts.push_back({at, asides[random.next() % asides.size()]});
    for (const std::size_t at : modeltest::atom_text_ends(text, strings))
        if (random.next() % (1 + seed % 7) == 0)
            inserts.push_back({at, blanks[random.next() % blanks.size()]});
    const std::vector<std::string> elements = modeltest::note_elements();
    for (const std::size_t at : modeltest::null_pointer_ends(text))
        if (random.next() % (1 + seed % 3) == 0)
            inserts.push_back({at, elements[random.next() % elements.size()]});
    const std::string annotated = modeltest::with_inserts(text, inserts);
    write_bytes(s.annotated, reinterpret_cast<const std::uint8_t *>(annotated.data()), annotated.size());
    zor::device::Config config;
    qvo::io::ConfFile file(&config);
    file.load(s.annotated);
    file.save_as(s.annotated);
    const QByteArray resaved = read_bytes(s.annotated);
    if (resaved != saved) {
        std::fprintf(stderr,
                     "fuzz_conffile: a note, a heading or blanks around a value changed a value\n"
                     "--- annotated:\n%s\n--- saved again:\n%s\n--- saved first:\n%s\n",
                     annotated.c_str(), resaved.constData(), saved.constData());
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
    const QByteArray saved = read_bytes(s.saved);
    if (saved != read_bytes(s.again)) {
        std::fprintf(stderr, "fuzz_conffile: the saved configuration reads back differently\n");
        std::abort();
    }
    check_annotations(data, size, saved);
    return 0;
}
