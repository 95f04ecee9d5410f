// Saving and loading a maximal configuration: 31 terminals, each with a
// response for every subaddress and mode code in both directions with 32 data
// words, and 2000 bus-controller messages.  The save after the first finds
// its bytes in the file already: it makes the text and compares, as the
// workbench's saves without a change do.

#include "config.h"
#include "config_builders.h"
#include "conffile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using zor::device::Config;

void BM_SaveMaximal(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("max.zorcfg")).toStdString();
    Config config;
    modeltest::fill_maximal(config);
    qvo::io::ConfFile file(&config);
    for (auto _ : state)
        file.save_as(path);
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
}
BENCHMARK(BM_SaveMaximal)->Unit(benchmark::kMillisecond);

void BM_LoadMaximal(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("max.zorcfg")).toStdString();
    {
        Config config;
        modeltest::fill_maximal(config);
        qvo::io::ConfFile(&config).save_as(path);
    }
    Config config;
    qvo::io::ConfFile file(&config);
    for (auto _ : state)
        file.load(path);
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
    state.counters["terminals"] = double(config.rt.size());
    state.counters["messages"] = double(config.bc.messages.size());
}
BENCHMARK(BM_LoadMaximal)->Unit(benchmark::kMillisecond);

} // namespace
