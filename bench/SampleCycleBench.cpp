// The cost of one sample cycle against the cost of merely reading the same files.
//
//   corvane_bench                       all benchmarks, then the cycle/floor ratios
//   corvane_bench --benchmark_filter=live
//
// "Floor" opens, reads and closes the files a cycle reads, without parsing anything: what the kernel charges
// for producing them. A cycle should cost little more.

#include "model/MemoryMonitor.h"
#include "model/SingleShotTimer.h"
#include "platform/linux/FileBuffer.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/MemInfo.h"
#include "platform/linux/ProcStat.h"
#include "platform/linux/SystemClock.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace corvane;

// Cycles are driven by hand here; the scheduler's timer never fires.
class IdleTimer final : public SingleShotTimer
{
public:
    void start(std::chrono::milliseconds, std::function<void()>) override {}
    void stop() override {}
};

std::vector<std::string> filesOfACycle(const std::string& root)
{
    const std::string base = root == "/" ? "" : root;
    std::vector<std::string> files{base + "/proc/stat", base + "/proc/meminfo"};
    std::error_code error;
    for (std::filesystem::directory_iterator it(base + "/sys/block", error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("zram")) {
            files.push_back(it->path().string() + "/mm_stat");
        }
    }
    return files;
}

void floorRead(benchmark::State& state, const std::string& root)
{
    const auto files = filesOfACycle(root);
    static char buffer[1 << 16];
    for (auto _ : state) {
        for (const auto& file : files) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        }
        benchmark::ClobberMemory();
    }
}

void sampleCycle(benchmark::State& state, const std::string& root)
{
    platform::LinuxMetricSources sources(root);
    platform::SystemClock clock;
    IdleTimer timer;
    MemoryMonitor monitor(sources, clock, timer);
    for (auto _ : state) {
        monitor.sample();
    }
    state.counters["cores"] = static_cast<double>(monitor.coreUsage().size());
}

// Parsing alone, on text already in memory: the part of a cycle that is ours rather than the kernel's.
void parseOnly(benchmark::State& state, const std::string& root)
{
    platform::FileBuffer stat;
    platform::FileBuffer meminfo;
    platform::PolledFile statFile(platform::underRoot(root, "/proc/stat"));
    platform::PolledFile meminfoFile(platform::underRoot(root, "/proc/meminfo"));
    if (!statFile.read(stat) || !meminfoFile.read(meminfo)) {
        state.SkipWithError("unreadable");
        return;
    }
    std::vector<CPUTicks> cores;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::parseProcStat(stat.contents(), cores));
        benchmark::DoNotOptimize(platform::parseMemInfo(meminfo.contents()));
    }
}

// Remembers each benchmark's real time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::pair<std::string, std::string>> roots{
        {"live", "/"},
        {"server-64cpu", std::string(CORVANE_FIXTURES) + "/server-64cpu"},
        {"desktop-16cpu-zram", std::string(CORVANE_FIXTURES) + "/desktop-16cpu-zram"},
    };
    for (const auto& [name, root] : roots) {
        benchmark::RegisterBenchmark(("Floor/" + name).c_str(), floorRead, root);
        benchmark::RegisterBenchmark(("Cycle/" + name).c_str(), sampleCycle, root);
        benchmark::RegisterBenchmark(("Parse/" + name).c_str(), parseOnly, root);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-22s %12s %12s %8s\n", "files of", "cycle (us)", "floor (us)", "ratio");
    for (const auto& [name, root] : roots) {
        const auto cycle = reporter.nanoseconds.find("Cycle/" + name);
        const auto floor = reporter.nanoseconds.find("Floor/" + name);
        if (cycle != reporter.nanoseconds.end() && floor != reporter.nanoseconds.end()) {
            std::printf("%-22s %12.2f %12.2f %8.2f\n", name.c_str(), cycle->second / 1e3, floor->second / 1e3,
                        cycle->second / floor->second);
        }
    }
    return 0;
}
