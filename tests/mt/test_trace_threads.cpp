// One thread appends while another reads every counted message: the reader
// must only ever see whole, correct messages.  Run under TSan too.
#include "trace_test_util.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace tracetest;

// Appends numbered messages in a second thread while the test's own thread checks each message as
// soon as the file counts it. The writer switches between buffered bursts and direct appends, and
// the reader goes on until the writer is done and nothing counted is left unchecked. Failures are
// collected and reported after the join, since leaving the test with a joinable thread would end
// the process.
TEST(TraceThreads, ReaderSeesOnlyWholeMessages)
{
    ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TraceFile file;
    ASSERT_TRUE(file.create(dir.filePath("rec.zortrc")));
    int appendedSignals = 0;
    QObject::connect(&file, &TraceFile::appended, [&appendedSignals] { ++appendedSignals; });

    constexpr quint64 TOTAL = 20000;
    std::atomic<bool> done{false};
    std::atomic<bool> writeFailed{false};
    std::thread writer([&] {
        std::mt19937 rng(7);
        quint64 m = 0;
        while (m < TOTAL && !writeFailed) {
            // Mostly bursts, as the acquisition writes; now and then single
            // messages.
            const bool buffered = rng() % 4 != 0;
            const unsigned burst = 1 + rng() % 200;
            if (buffered && !file.setBuffered(true))
                writeFailed = true;
            // The condition is tested before each append, so a failed setBuffered() is not
            // overwritten by a later success.
            for (unsigned i = 0; i < burst && m < TOTAL && !writeFailed; ++i, ++m)
                writeFailed = !appendNumbered(file, m);
            if (buffered && !file.setBuffered(false))
                writeFailed = true;
        }
        done = true;
    });

    quint64 checked = 0;
    QString firstError;
    for (;;) {
        // Read before the count: if it is true, the count taken next is final. The other way
        // round, messages appended in between could be missed.
        const bool finished = done.load();
        QCoreApplication::processEvents();
        const quint64 count = file.messageCount();
        for (; checked < count; ++checked) {
            const QString error = checkNumbered(file, checked);
            if (!error.isEmpty() && firstError.isEmpty())
                firstError = error;
        }
        TraceIndexRecord r;
        if (file.readIndex(&r, 1, ~quint64(0)) && firstError.isEmpty())
            firstError = QStringLiteral("read at 2^64-1 succeeded");
        if (finished && checked == file.messageCount())
            break;
    }
    writer.join();
    QCoreApplication::processEvents();

    EXPECT_FALSE(writeFailed);
    EXPECT_EQ(firstError, QString());
    EXPECT_EQ(checked, TOTAL);
    EXPECT_GE(appendedSignals, 1);
}
