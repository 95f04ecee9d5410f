#pragma once
// Traces for the trace viewer's tests: numbered messages of known sizes,
// an unreadable message, a recording to append to while viewing, and a
// view of any length over a few messages.

#include "filteredtrace.h"
#include "message_trace.h"
#include "settle.h"

#include <QCoreApplication>
#include <QFile>

#include <vector>

namespace tracetest {

// Message i: a command with 1 to 12 data words and a status word, each
// message starting 100 ticks after the end of the one before; the message
// at `longAt` has 255 words.
inline std::vector<TraceMessage> makeMessages(unsigned n, qint64 longAt = -1)
{
    std::vector<TraceMessage> messages;
    quint64 start = 1000;
    for (unsigned i = 0; i < n; ++i) {
        WordRun run(start, i % 3 == 2);
        const unsigned data = qint64(i) == longAt ? 253 : 1 + (i * 7) % 12;
        run.cs(commandWord(1 + i % 30, false, 1 + i % 29, data));
        for (unsigned d = 0; d < data; ++d)
            run.dw(quint16(i * 16 + d));
        run.cs(statusWord(1 + i % 30), 40);
        messages.push_back(messageOf(run, i % 3 == 2));
        start = run.end() + 100;
    }
    return messages;
}

// Makes message `number` unreadable: its index record points past the file.
inline bool breakMessage(const QString &sideIndexPath, quint64 number)
{
    QFile index(sideIndexPath);
    if (!index.open(QIODevice::ReadWrite) || !index.seek(qint64(number) * TraceHeader::INDEX_RECORD_SIZE))
        return false;
    const quint64 far = 0xFFFFFFFFFFull;
    return index.write(reinterpret_cast<const char *>(&far), 8) == 8;
}

// A recording in writing state, so that tests can append while viewing.
struct Recording
{
    TraceFile file;
    std::vector<TraceMessage> messages;
    QString path;

    bool start(const QString &at, const std::vector<TraceMessage> &initial)
    {
        path = at;
        if (!file.create(path) || !file.setBuffered(true))
            return false;
        for (const TraceMessage &m : initial) {
            if (!add(m))
                return false;
        }
        return file.setBuffered(false);
    }
    bool add(const TraceMessage &m)
    {
        messages.push_back(m);
        return file.append(m.words.data(), quint32(m.words.size()), m.start, m.duration, m.bus);
    }
    // One more message like makeMessages' after the last.
    bool addNext()
    {
        const quint64 start = messages.empty() ? 1000 : messages.back().start + messages.back().duration + 100;
        WordRun run(start);
        const unsigned i = unsigned(messages.size());
        run.cs(commandWord(3, false, 2, 1 + i % 5));
        for (unsigned d = 0; d < 1 + i % 5; ++d)
            run.dw(quint16(0xA000 + i));
        run.cs(statusWord(3), 40);
        return add(messageOf(run));
    }
};

// A view of `count` positions over n messages: position p shows message
// p modulo n.  Beyond the view there is no message, as in the real views.
class ModuloView : public AbstractFilteredTrace
{
public:
    ModuloView(quint64 count, quint64 n) : count_(count), n_(n) {}
    quint64 count() const override { return count_; }
    quint64 messageAt(quint64 position) const override
    {
        return position < count_ ? position % n_ : FilteredTrace::kInvalidMessage;
    }

private:
    quint64 count_;
    quint64 n_;
};

using zor::test::settle;

} // namespace tracetest
