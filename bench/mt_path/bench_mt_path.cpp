// The bus monitor's acquisition path, from karzor_fifo_read on the simulated
// module's channel 0 through the frame assembler and the decoder to buffered
// appends on disk, and the decoder and the appends alone.
//
//   mt_path_bench [seconds of captured traffic, default 2] [passes, default 40]
//
// The traffic is captured once from the simulated bus (the ten message
// formats on bus A, then on bus B, back to back) and then replayed: each
// 50 ms stretch is pushed into the module's channel (Module::pushInputs, not
// timed) and drained as the acquisition thread drains it.  The recording goes
// to the temporary folder.  Prints words a second and the ratio to 100,000
// words a second (both buses at full load carry about 100,000; the goal is
// 50 times that): for the first pass and the first 30 s of bus time of the
// recording (a recording's start, while its buffers and files are fresh), and
// for the passes after its first 60 s (the steady state).
#include "bus_frames.h"
#include "devicesession.h"
#include "frameassembler.h"
#include "tracedecoder.h"
#include "tracefile.h"

#include <libzor/karzor.h>
#include <platform/bus/bus_engine.h>
#include <platform/bus/module_bus.h>
#include <platform/sim.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace bustest;
using Clock = std::chrono::steady_clock;

constexpr const char *kResource = "VXI0::5::INSTR";
constexpr std::uint64_t kStretch = 200000; // 50 ms of ticks
constexpr std::uint64_t kSecond = 4000000;
constexpr ViUInt32 kBatch = 10000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Stretch
{
    std::vector<FifoEntry> entries;
    // Not later than any word of the stretch and less than a second before.
    std::uint64_t base = 0;
};

void reg(unsigned r, std::uint32_t v)
{
    karzor_reg_write(currentDriverSession(), ViUInt16(r), v);
}
std::uint32_t reg(unsigned r)
{
    ViUInt32 v = 0;
    karzor_reg_read(currentDriverSession(), ViUInt16(r), &v);
    return v;
}

void answer(zorsim::Module &m, unsigned rt, unsigned sa, bool tx, std::uint32_t block = 0,
            std::uint32_t base = 0x480000)
{
    const std::uint32_t at = base + rt * 0x100 + sa * 8 + (tx ? 4 : 0);
    const std::uint32_t words[] = {1 | 8u << 16, 0x10000u | rt << 11, 63, block};
    for (std::uint32_t i = 0; i < 4; ++i)
        m.writeMemory(at + i, words[i]);
}

// The ten formats on one bus, each message counting its pause from the
// answer before it (the first from the other bus when asked).
std::vector<std::vector<Item>> tenFormats(int b, bool afterOtherBus)
{
    const uint16_t rx5 = commandWord(5, false, 1, 2), tx5 = commandWord(5, true, 1, 2);
    const uint16_t rx3 = commandWord(3, false, 2, 2), bc31 = commandWord(31, false, 1, 2);
    const uint32_t next = kFromOther | gapField(20);
    const uint32_t bus = b ? kBusB : 0;
    return {
        {cmd(b, rx5, afterOtherBus ? next | kOtherBus : next), data(b, 0xA1), data(b, 0xA2)},
        {cmd(b, tx5, next)},
        {cmd(b, rx3, next), cmd(b, tx5)},
        {{0xFFC4 | bus, 0}, cmd(b, commandWord(5, true, 0, 1), next)},
        {cmd(b, commandWord(5, true, 0, 16), next)},
        {cmd(b, commandWord(5, false, 0, 17), next), data(b, 0x1234)},
        {cmd(b, bc31, next), data(b, 7), data(b, 8)},
        {cmd(b, bc31, next), cmd(b, tx5)},
        {cmd(b, commandWord(31, true, 0, 1), next)},
        {cmd(b, commandWord(31, false, 0, 17), next), data(b, 0x55)},
    };
}

// Runs the frame on the simulated bus for `seconds` and keeps what the
// monitor delivered, stretch by stretch.
std::vector<Stretch> capture(zorsim::Module &m, unsigned seconds)
{
    m.setClockManual(true);
    zorsim::bus::BusEngine *bus = zorsim::bus::busOf(m);
    answer(m, 5, 1, false);
    m.writeMemory(kRtData, 0x21);
    m.writeMemory(kRtData + 1, 0x1111);
    m.writeMemory(kRtData + 2, 0x21);
    m.writeMemory(kRtData + 3, 0x2222);
    answer(m, 5, 1, true, kRtData);
    answer(m, 5, 1, true, 0, 0x482000);
    m.writeMemory(kRtData + 8, 0x21);
    m.writeMemory(kRtData + 9, 0xBEEF);
    answer(m, 5, 16, true, kRtData + 8, 0x482000);
    answer(m, 5, 17, false, 0, 0x482000);
    answer(m, 3, 2, false);
    answer(m, 3, 1, false);
    m.writeMemory(0x481F02 + 8, 1u << 3 | 1u << 5);
    reg(kRtEna, 1u << 3 | 1u << 5);

    std::vector<std::vector<Item>> frame = tenFormats(0, true);
    for (auto &block : tenFormats(1, true))
        frame.push_back(block);
    for (const auto &part : frameImage(frame, {0}, 0x40))
        for (std::size_t i = 0; i < part.second.size(); ++i)
            m.writeMemory(part.first + std::uint32_t(i), part.second[i]);
    reg(kBcPt, 0x40);
    reg(kBmPt, 0);
    reg(kCreg, 8);
    reg(kComCfg, reg(kComCfg) | 1);
    reg(kComCfg, reg(kComCfg) | 2);
    reg(kCreg, 0x100);

    std::vector<Stretch> out;
    std::vector<ViUInt32> buffer(2 * kBatch);
    for (std::uint64_t k = 0; k < seconds * kSecond / kStretch; ++k) {
        bus->advance(kStretch);
        Stretch s;
        // Entries left in the module's unfinished packet come with the next
        // stretch: the base is the start of the one before.
        s.base = k > 0 ? (k - 1) * kStretch : 0;
        for (;;) {
            ViUInt32 got = 0;
            karzor_fifo_read(currentDriverSession(), buffer.data(), kBatch, &got);
            for (ViUInt32 i = 0; i < got; ++i)
                s.entries.push_back({buffer[2 * i], buffer[2 * i + 1]});
            if (got < kBatch)
                break;
        }
        out.push_back(std::move(s));
    }
    reg(kCreg, 0x20);
    reg(kCreg, 0x80);
    karzor_fifo_flush(currentDriverSession());
    std::vector<ViUInt32> rest(2 * kBatch);
    ViUInt32 got = 0;
    karzor_fifo_read(currentDriverSession(), rest.data(), kBatch, &got);
    return out;
}

quint64 dataEntries(const std::vector<Stretch> &stretches)
{
    quint64 n = 0;
    for (const Stretch &s : stretches)
        for (const FifoEntry &e : s.entries)
            n += (e.tag & KARZOR_FIFO_NO_DATA) ? 0 : 1;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const unsigned seconds = argc > 1 ? unsigned(std::atoi(argv[1])) : 2;
    const unsigned passes = argc > 2 ? unsigned(std::atoi(argv[2])) : 40;
    if (seconds == 0 || passes == 0) {
        std::fprintf(stderr, "usage: mt_path_bench [seconds] [passes]\n");
        return 2;
    }

    DeviceSession &session = DeviceSession::instance();
    if (session.open(kResource) != 0) {
        std::fprintf(stderr, "the simulated module did not open\n");
        return 1;
    }
    std::shared_ptr<zorsim::Module> module = zorsim::module(kResource);
    const std::vector<Stretch> stretches = capture(*module, seconds);
    const quint64 wordsPerPass = dataEntries(stretches) / 2;
    std::printf("captured %u s of traffic: %llu words\n", seconds, static_cast<unsigned long long>(wordsPerPass));

    // ---- the whole path
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("mt_path_bench.zortrc"));
    TraceFile trace;
    if (!trace.create(path)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        return 1;
    }
    const TraceDecoderSettings settings(false, false, 16, 16, 14);
    FrameAssembler assembler(settings, trace, 14);
    std::vector<ViUInt32> buffer(2 * kBatch);
    std::vector<double> passTimes;
    for (unsigned p = 0; p < passes; ++p) {
        double drained = 0;
        for (const Stretch &s : stretches) {
            module->pushInputs(reinterpret_cast<const zorsim::FifoEntry *>(s.entries.data()), s.entries.size());
            module->handOver();
            const auto start = Clock::now();
            assembler.setBaseTime(p * seconds * kSecond + s.base);
            trace.setBuffered(true);
            for (;;) {
                ViUInt32 got = 0;
                if (karzor_fifo_read(currentDriverSession(), buffer.data(), kBatch, &got) < VI_SUCCESS)
                    return 1;
                assembler.feed(reinterpret_cast<const FifoEntry *>(buffer.data()), got);
                if (got < kBatch)
                    break;
            }
            trace.setBuffered(false);
            drained += secondsSince(start);
            if (assembler.error() != FrameAssembler::NO_ERROR) {
                std::fprintf(stderr, "assembler error %u\n", unsigned(assembler.error()));
                return 1;
            }
        }
        passTimes.push_back(drained);
    }
    assembler.releaseAll();
    // A recording's start and its steady state, each as the median of its
    // passes (the machine is shared: a median says more than a sum).
    auto report = [&](const char *what, unsigned from, unsigned to) {
        if (from >= to)
            return;
        std::vector<double> times(passTimes.begin() + from, passTimes.begin() + to);
        std::sort(times.begin(), times.end());
        const double rate = double(wordsPerPass) / times[times.size() / 2];
        std::printf("%-36s passes %2u-%2u: median %.0f words/s (%.1f x 100,000; goal 50)\n", what, from + 1, to, rate,
                    rate / 100000);
    };
    const unsigned early = std::min(passes, std::max(1u, 30 / seconds));
    const unsigned settled = std::min(passes, (60 + seconds - 1) / seconds);
    report("first pass of the recording", 0, 1);
    report("first 30 s of bus time", 0, early);
    report("steady state, after 60 s of bus time", settled, passes);
    std::sort(passTimes.begin(), passTimes.end());
    const double median = passTimes[passTimes.size() / 2], best = passTimes.front();
    std::printf("whole path, %u passes of %llu words: median %.0f words/s (%.1f x 100,000), best %.0f words/s "
                "(%.1f x 100,000)\n",
                passes, static_cast<unsigned long long>(wordsPerPass), double(wordsPerPass) / median,
                double(wordsPerPass) / median / 100000, double(wordsPerPass) / best,
                double(wordsPerPass) / best / 100000);
    if (module->droppedInputs() != 0)
        std::printf("dropped inputs: %llu\n", static_cast<unsigned long long>(module->droppedInputs()));

    // ---- the decoder alone, over the recorded messages
    trace.reopenForReading();
    const quint64 count = trace.messageCount();
    std::vector<TraceIndexRecord> index(count);
    trace.readIndex(index.data(), quint32(count), 0);
    std::vector<WordRecord> all;
    std::vector<quint64> firstWord(count);
    quint64 recorded = 0;
    for (quint64 i = 0; i < count; ++i) {
        firstWord[i] = all.size();
        std::vector<WordRecord> w(index[i].word_count);
        trace.readWords(w.data(), index[i].word_count, index[i].offset);
        all.insert(all.end(), w.begin(), w.end());
        recorded += index[i].word_count;
    }
    std::printf("recorded: %llu messages, %llu words\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(recorded));
    DecodedMessage message;
    quint64 decoded = 0;
    auto start = Clock::now();
    for (quint64 i = 0; i < count; ++i) {
        quint32 used = 0;
        decodeMessage(settings, message, used, all.data() + firstWord[i], index[i].word_count, index[i].startTime(),
                      nullptr);
        decoded += summarizeMessage(message, all.data() + firstWord[i], index[i].word_count).word_count;
    }
    double t = secondsSince(start);
    std::printf("decoder alone: %.0f words/s, %.1f x 100,000\n", double(recorded) / t, double(recorded) / t / 100000);

    // ---- the appends alone, in bursts of one stretch's messages
    const QString appendsPath = QDir(QDir::tempPath()).filePath(QStringLiteral("mt_path_bench_appends.zortrc"));
    TraceFile appends;
    appends.create(appendsPath);
    const quint64 burst = count / (quint64(passes) * stretches.size()) + 1;
    start = Clock::now();
    for (quint64 i = 0; i < count; i += burst) {
        appends.setBuffered(true);
        for (quint64 j = i; j < count && j < i + burst; ++j)
            appends.append(all.data() + firstWord[j], index[j].word_count, index[j].startTime(), index[j].duration(),
                           index[j].isBusB() ? 1 : 0);
        appends.setBuffered(false);
    }
    t = secondsSince(start);
    std::printf("appends alone: %.0f words/s, %.1f x 100,000\n", double(recorded) / t, double(recorded) / t / 100000);

    appends.close(false);
    trace.close(false);
    for (const QString &p : {path, appendsPath}) {
        QFile::remove(p);
        QFile::remove(p + QStringLiteral(".index"));
    }
    session.close();
    return decoded == recorded ? 0 : 1;
}
