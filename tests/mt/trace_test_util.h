#pragma once
// Helpers shared by the trace file tests.
//
// The tests write EXPECT_EQ(+info.min_pause_cw, ...): gtest takes its
// arguments by reference, and the fields of the packed records must be
// taken by value.

#include "tracefile.h"

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

#include <atomic>
#include <vector>

namespace tracetest {

// The process's QCoreApplication, made on first use (queued calls need one).
void ensureApp();

// Bytes from a hex text; blanks, line breaks and "|" are ignored.
QByteArray fromHex(const char *text);
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
qint64 fileSize(const QString &path);

// A message whose every field encodes its number, so that a reader can tell
// a whole, correct message from anything else: 1 + number % 37 words.
struct NumberedMessage
{
    std::vector<WordRecord> words;
    quint64 start = 0;
    quint16 duration = 0;
    quint8 bus = 0;
};
NumberedMessage numberedMessage(quint64 number);
bool appendNumbered(TraceFile &file, quint64 number);
// Reads message `number` through the file's index and compares it with
// numberedMessage(number); an empty text when it matches.
QString checkNumbered(const TraceFile &file, quint64 number);

// Caps the size of every file this process writes until destroyed, with
// SIGXFSZ ignored, so writes past the cap fail instead of killing the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A trace file whose next writeInfo or setStartTime, as named, fails
// without writing, as a full disk would make it fail; later calls write.
class FailingTraceFile : public TraceFile
{
public:
    enum class Step { None, WriteInfo, SetStartTime };

    void failNext(Step step) { failing_ = step; }

    bool writeInfo(const TraceInfo &info) override { return !take(Step::WriteInfo) && TraceFile::writeInfo(info); }
    bool setStartTime(qint64 msecs) override { return !take(Step::SetStartTime) && TraceFile::setStartTime(msecs); }

private:
    bool take(Step step)
    {
        Step expected = step;
        return failing_.compare_exchange_strong(expected, Step::None);
    }

    std::atomic<Step> failing_{Step::None};
};

} // namespace tracetest
