// Message text figures: the trace texts of 1M decoded monitored messages, plain
// and HTML (what a trace export spends on formatting), and the HTML texts of a
// 2000-message bus-controller frame in width 2 with details (one refresh of
// the frame list).
//
//   message_texts_bench [messages]     (default 1000000)
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "devicesession.h"
#include "textbuilder.h"
#include "tracedecoder.h"
#include "tracetextformatter.h"
#include "word_runs.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace tracetest;
using zor::core::TextBuilder;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's processor time: on a shared machine the wall-clock time also
// counts the time spent waiting for a processor.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct PoolEntry
{
    DecodedMessage m;
    std::vector<WordRecord> words;
    MessageSummary previous;
    quint64 start = 0;
};

// One message of a mixed trace; every eighth or so is faulty.
WordRun shape(unsigned j, quint64 start)
{
    WordRun r(start, j % 3 == 0);
    switch (j % 8) {
    case 0:
        return r.cs(commandWord(5, false, 1, 4)).dw(1).dw(2).dw(3).dw(4).cs(statusWord(5), 40);
    case 1:
        r.cs(commandWord(6, true, 2, 8)).cs(statusWord(6), 40);
        for (quint16 i = 0; i < 8; ++i)
            r.dw(i);
        return r;
    case 2:
        return r.cs(commandWord(6, false, 1, 2))
            .cs(commandWord(5, true, 2, 2))
            .cs(statusWord(5), 40)
            .dw(1)
            .dw(2)
            .cs(statusWord(6), 40);
    case 3:
        return r.cs(commandWord(5, true, 0, 2)).cs(statusWord(5, 0x110), 40);
    case 4:
        // No response.
        return r.cs(commandWord(7, true, 1, 3));
    case 5:
        // A parity error and a late status word.
        return r.cs(commandWord(5, false, 1, 2)).dw(1).bits(1u << 31 | 1u << 21).dw(2).cs(statusWord(5, 0x400), 45);
    case 6:
        r.cs(commandWord(5, false, 3, 0));
        for (quint16 i = 0; i < 32; ++i)
            r.dw(quint16(0x1000 + i));
        return r.cs(statusWord(5), 40);
    default:
        return r.cs(commandWord(5, false, 0, 9)).cs(statusWord(5), 40);
    }
}

std::vector<PoolEntry> makePool(unsigned n)
{
    std::vector<PoolEntry> pool(n);
    MessageSummary previous;
    for (unsigned j = 0; j < n; ++j) {
        const quint64 start = 1000 + quint64(j) * 3000;
        const WordRun run = shape(j, start);
        PoolEntry &e = pool[j];
        quint32 used = 0;
        decodeMessage(TraceDecoderSettings(), e.m, used, run.data(), run.size(), start - 1000, j ? &previous : nullptr);
        e.words.assign(run.words.begin(), run.words.begin() + used);
        e.previous = previous;
        e.start = e.m.start;
        previous = summarizeMessage(e.m, e.words.data(), used);
    }
    return pool;
}

// Messages whose text is taken out of the builder at once: an export takes
// each message's text as it goes, so no page of text outgrows the small
// allocations.
constexpr quint64 kPage = 1;

// Formats `total` messages: the pool again and again, one trace second
// later each time round, so the time texts keep moving.
double traceTexts(std::vector<PoolEntry> &pool, quint64 total, bool html, int layout, qint64 &chars, double &cpu)
{
    TraceTextFormatter f;
    f.setLayout(layout);
    f.setBaseTime(1772719629250LL);
    TextBuilder tb;
    tb.setHtml(html);
    chars = 0;
    const auto t0 = Clock::now();
    const double c0 = cpuSeconds();
    for (quint64 i = 0; i < total; ++i) {
        PoolEntry &e = pool[i % pool.size()];
        const quint64 shift = (i / pool.size()) * kSecond;
        e.m.start = e.start + shift;
        MessageSummary previous = e.previous;
        previous.start += shift;
        f.buildMessageText(tb, i, e.m, e.words.data(), i ? &previous : nullptr);
        tb.newLine(0);
        // An export takes the text of a page of messages at a time.
        if (i % kPage == kPage - 1) {
            chars += tb.text().size();
            tb.clear();
        }
    }
    chars += tb.text().size();
    cpu = cpuSeconds() - c0;
    return secondsSince(t0);
}

zor::device::wgword item(std::uint32_t wg, std::uint32_t coda)
{
    zor::device::wgword w;
    w.wg_pw = wg;
    w.co_da = coda;
    return w;
}

// A frame of 2000 messages of four kinds, some with non-plain words.
void makeFrame()
{
    zor::device::BcConfig &bc = currentConfig()->bc;
    for (auto *m : bc.messages)
        delete m;
    bc.messages.clear();
    for (unsigned j = 0; j < 2000; ++j) {
        auto *m = new zor::device::BcMessage;
        m->gap = 400 + j % 5;
        switch (j % 4) {
        case 0:
            m->format = gost::MF_BC_RT;
            m->commandwords = {item(0x21 | m->gap << 16, 0x10824)};
            for (std::uint32_t i = 0; i < 4; ++i)
                m->datawords.push_back(item(0x21, i));
            break;
        case 1:
            m->format = gost::MF_RT_RT;
            m->commandwords = {item(0x21 | m->gap << 16, 0x10822), item(0x21, 0x11442)};
            break;
        case 2:
            m->format = gost::MF_MODE_DATA_RX;
            m->commandwords = {item(0x21 | m->gap << 16, 0x10811)};
            m->datawords = {item(0x21, 0x1234)};
            break;
        default:
            // Coding errors: every word in detail.
            m->format = gost::MF_BC_RT;
            m->commandwords = {item(0x25 | m->gap << 16, 0x30830)};
            for (std::uint32_t i = 0; i < 16; ++i)
                m->datawords.push_back(item(0x21, 0x20000 | i));
            break;
        }
        bc.messages.push_back(m);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    std::vector<PoolEntry> pool = makePool(1000);
    const quint64 kTotal = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    for (const int layout : {0, 2}) {
        for (const bool html : {false, true}) {
            qint64 chars = 0;
            double cpu = 0;
            const double s = traceTexts(pool, kTotal, html, layout, chars, cpu);
            std::printf("trace texts, layout %d, %-5s: %llu messages in %.3f s = %.0f messages/s "
                        "(processor time %.3f s = %.0f messages/s; %.1f MB of text)\n",
                        layout, html ? "HTML" : "plain", static_cast<unsigned long long>(kTotal), s, double(kTotal) / s,
                        cpu, double(kTotal) / cpu, double(chars) * 2 / 1e6);
        }
    }

    makeFrame();
    BcControl control(currentConfig()->bc.equip());
    BcMessageText text(&control);
    text.setWidthMode(msglayout::WidthMode::Wide);
    const auto &messages = currentConfig()->bc.messages;
    double best = 1e9;
    qint64 chars = 0;
    for (int round = 0; round < 5; ++round) {
        chars = 0;
        const auto t0 = Clock::now();
        for (std::size_t row = 0; row < messages.size(); ++row) {
            TextBuilder tb;
            tb.setHtml(true);
            text.write(tb, quint16(row), messages[row]);
            chars += tb.text().size();
        }
        best = std::min(best, secondsSince(t0));
    }
    std::printf("frame list refresh, 2000 messages, width 2, details, HTML: %.1f ms (best of 5; %lld characters)\n",
                best * 1000, static_cast<long long>(chars));
    return 0;
}
