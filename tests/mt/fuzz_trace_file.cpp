// Fuzz target: TraceFile over arbitrary files.
//
// Input: a 32-bit little-endian length L, then the data file's bytes, then
// the side index's.  L splits the two; when L passes the end of the input,
// all of it is the data file and there is no side index.  Fewer than 4 bytes
// are a data file on their own.
//
// Opens the file, reads its info block, every counted index record and its
// words, decodes every message as a viewer does (with the file's own
// settings, whatever they are), checks that reads past the count fail, and
// merges a copy: a merge that reports success must give a file that opens
// with the same records.
#include "decode_checks.h"
#include "tracedecoder.h"
#include "tracefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QString folder()
{
    // tmpfs where there is one: every run writes a few small files.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/trace_fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/trace_fuzz-XXXXXX"));
    return dir.path();
}

void put(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
}

// Every record of an open file, read one by one with its words, each
// message decoded against the one before as a viewer decodes it.
std::vector<TraceIndexRecord> walk(const TraceFile &file)
{
    const quint64 count = file.messageCount();
    std::vector<TraceIndexRecord> records;
    records.reserve(size_t(count));
    std::vector<WordRecord> words(255);
    TraceInfo info;
    file.readInfo(info);
    const TraceDecoderSettings settings = TraceDecoderSettings::fromInfo(info);
    DecodedMessage message;
    MessageSummary previous;
    for (quint64 i = 0; i < count; ++i) {
        TraceIndexRecord r;
        // A counted record lies inside the file.
        check(file.readIndex(&r, 1, i));
        if (file.readWords(words.data(), r.word_count, r.offset)) {
            quint32 used = 0;
            decodeMessage(settings, message, used, words.data(), r.word_count, r.startTime(), i ? &previous : nullptr);
            checkDecoded(message, used, words.data(), r.word_count);
        }
        previous.start = r.startTime();
        previous.duration = r.duration();
        previous.bus = r.isBusB() ? 1 : 0;
        previous.word_count = r.word_count;
        records.push_back(r);
    }
    TraceIndexRecord r;
    check(!file.readIndex(&r, 1, count));
    check(!file.readIndex(&r, 1, ~quint64(0)));
    check(!file.readIndex(&r, 2, ~quint64(0)));
    if (count > 0)
        check(file.readIndex(&r, 1, count - 1));
    WordRecord w;
    check(!file.readWords(&w, 1, ~quint64(0)));
    return records;
}

bool sameRecords(const std::vector<TraceIndexRecord> &a, const std::vector<TraceIndexRecord> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString base = folder();
    const QString path = base + QStringLiteral("/trace.zort");
    const QString copy = base + QStringLiteral("/copy.zort");
    for (const QString &p : {path, copy}) {
        QFile::remove(p);
        QFile::remove(p + QStringLiteral(".index"));
    }

    const uint8_t *image = data;
    size_t imageSize = size;
    const uint8_t *side = nullptr;
    size_t sideSize = 0;
    if (size >= 4) {
        quint32 length = 0;
        std::memcpy(&length, data, 4);
        image = data + 4;
        imageSize = size - 4;
        if (length <= imageSize) {
            side = image + length;
            sideSize = imageSize - length;
            imageSize = length;
        }
    }
    put(path, image, imageSize);
    put(copy, image, imageSize);
    if (side) {
        put(path + QStringLiteral(".index"), side, sideSize);
        put(copy + QStringLiteral(".index"), side, sideSize);
    }

    TraceFile file;
    if (!file.open(path)) {
        check(file.state() == TraceFile::State::Closed && file.messageCount() == 0);
        return 0;
    }
    TraceInfo info;
    file.readInfo(info);
    const std::vector<TraceIndexRecord> records = walk(file);
    // Reading never changes what was opened.
    check(file.messageCount() == records.size());
    file.close(false);

    TraceFile merged;
    check(merged.open(copy));
    const bool wasMerged = merged.header().index_offset != 0;
    if (merged.close(true)) {
        check(merged.open(copy));
        check(merged.header().index_offset != 0);
        check(wasMerged || !QFile::exists(copy + QStringLiteral(".index")));
        check(sameRecords(walk(merged), records));
        merged.close(false);
    }
    return 0;
}
