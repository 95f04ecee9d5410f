// Trace file figures: burst appends, open, random reads on traces of 1M and
// 10M messages, and the merge of their index.
//
//   trace_file_bench [folder]     (default: the temporary folder)
//
// Needs about 0.5 GB free in the folder.  Reads run from the page cache:
// they measure the file code, not the disk.
#include "tracefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never goes back, so setting the system time during a run cannot distort a
// figure.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Appends `count` messages of `words` words in bursts of `burst` messages.
bool record(TraceFile &file, quint64 count, unsigned words, unsigned burst)
{
    // One buffer serves every message, so no allocation per message enters the timed loop.
    std::vector<WordRecord> message(words);
    quint64 m = 0;
    while (m < count) {
        // With a burst of 1 buffering is never switched on, which gives the single-append case.
        if (burst > 1 && !file.setBuffered(true))
            return false;
        // m runs on across the bursts, so the last one may be short: 5 messages in bursts of 2 go
        // out as 2, 2 and 1.
        for (unsigned i = 0; i < burst && m < count; ++i, ++m) {
            for (unsigned j = 0; j < words; ++j)
                message[j] = {quint32(m), j};
            // Start ticks lie 100 apart and each message lasts 80, so they never overlap: message
            // 3 runs from 300 to 380.
            if (!file.append(message.data(), words, m * 100, 80, quint8(m & 1)))
                return false;
        }
        if (burst > 1 && !file.setBuffered(false))
            return false;
    }
    return true;
}

// Times record alone; creating, closing and removing the file stay outside the clock. A file that
// cannot be created ends all remaining cases, while a failed recording only marks its own row.
void appendRates(const QString &folder)
{
    struct Case
    {
        const char *name;
        quint64 count;
        unsigned words;
        unsigned burst;
    };
    const Case cases[] = {
        {"single appends, 4 words", 200000, 4, 1},
        {"bursts of 100, 4 words", 1000000, 4, 100},
        {"bursts of 2000, 4 words", 2000000, 4, 2000},
        {"bursts of 2000, 32 words", 1000000, 32, 2000},
    };
    for (const Case &c : cases) {
        const QString path = folder + QStringLiteral("/append.zortrc");
        TraceFile file;
        if (!file.create(path)) {
            std::printf("append: cannot create %s\n", qPrintable(path));
            return;
        }
        const auto start = Clock::now();
        const bool ok = record(file, c.count, c.words, c.burst);
        const double s = secondsSince(start);
        // Closed without a merge, the index stays in a file of its own, so two files have to go
        // before the next case reuses the path.
        file.close(false);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".index"));
        std::printf("append %-28s %10.0f messages/s%s\n", c.name, c.count / s, ok ? "" : "  (FAILED)");
    }
}

// Mean time of one random readIndex + readWords pair, in microseconds.
double randomReads(const TraceFile &file, int reads)
{
    // Must not be zero, as positions are taken modulo it.
    const quint64 count = file.messageCount();
    // The fixed seed makes the side-index and merged passes read the same positions in the same
    // order, so their times compare.
    std::mt19937_64 rng(42);
    std::vector<WordRecord> words(255);
    quint64 sum = 0;
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i) {
        TraceIndexRecord r;
        // The index record has to come first: it gives the word count and offset that readWords
        // needs.
        if (!file.readIndex(&r, 1, rng() % count) || !file.readWords(words.data(), r.word_count, r.offset)) {
            std::printf("read failed\n");
            return -1;
        }
        sum += words[0].word;
    }
    const double s = secondsSince(start);
    // Testing the sum gives the words read a visible use, so the compiler cannot drop them as
    // unneeded.
    if (sum == 1)
        std::printf(" ");
    return s * 1e6 / reads;
}

// Takes one path through its whole life for each size: record, open with the side index, read,
// merge, open again, read again. Each step needs the file the one before left behind.
void sizes(const QString &folder)
{
    for (quint64 count : {quint64(1000000), quint64(10000000)}) {
        const QString path = folder + QStringLiteral("/big.zortrc");
        {
            // The recording object lives in its own block, so it is gone before a second TraceFile
            // opens the same path. Closing without a merge keeps the index separate for the first
            // open and leaves the merge to be timed later.
            TraceFile file;
            if (!file.create(path) || !record(file, count, 2, 5000) || !file.close(false)) {
                std::printf("%llu: recording failed\n", (unsigned long long)count);
                return;
            }
        }
        const int reads = 100000;
        TraceFile file;
        auto start = Clock::now();
        const bool opened = file.open(path);
        const double openSide = secondsSince(start);
        if (!opened) {
            std::printf("%llu: open failed\n", (unsigned long long)count);
            return;
        }
        const double readSide = randomReads(file, reads);

        start = Clock::now();
        // The merge figure is the time of this entire close call.
        const bool merged = file.close(true);
        const double merge = secondsSince(start);

        start = Clock::now();
        const bool reopened = file.open(path);
        const double openMerged = secondsSince(start);
        const double readMerged = reopened ? randomReads(file, reads) : -1;
        file.close(false);

        // The index size is worked out at 18 bytes a message, not measured: 1M messages give
        // 18,000,000. A read time of -1 stands for a failed read or reopen.
        std::printf("%8llu messages: open %.3f ms (side index), %.3f ms (merged); "
                    "random readIndex+readWords %.2f us (side), %.2f us (merged); "
                    "merge of %llu-byte index %.3f s%s\n",
                    (unsigned long long)count, openSide * 1e3, openMerged * 1e3, readSide, readMerged,
                    (unsigned long long)(count * 18), merge, merged && reopened ? "" : "  (FAILED)");
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".index"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // The folder gets a unique name and is deleted with its contents when dir goes out of scope,
    // on every return from main.
    QTemporaryDir dir(base + QStringLiteral("/trace_bench-XXXXXX"));
    if (!dir.isValid()) {
        std::printf("cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }
    appendRates(dir.path());
    sizes(dir.path());
    return 0;
}
