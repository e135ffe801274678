// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one sample cycle against the cost of merely reading the same files.
//
//   corvane_bench                       all benchmarks, then the cycle/floor ratios
//   corvane_bench --benchmark_filter=live
//
// "Floor" opens, reads and closes the files a cycle reads, without parsing anything: what the kernel charges
// for producing them. A cycle should cost little more.

#include "IdleTimer.h"
#include "SyntheticDesktop.h"
#include "model/MemoryMonitor.h"
#include "platform/linux/DrmClients.h"
#include "platform/linux/FileBuffer.h"
#include "platform/linux/GpuProbe.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/MemInfo.h"
#include "platform/linux/ProcStat.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/ThermalProbe.h"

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

// Entries of `dir` whose names start with `prefix`, as full paths.
std::vector<std::string> entries(const std::string& dir, std::string_view prefix)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with(prefix)) {
            found.push_back(it->path().string());
        }
    }
    return found;
}

void addIfPresent(std::vector<std::string>& files, const std::string& path)
{
    if (std::filesystem::exists(path)) {
        files.push_back(path);
    }
}

// What a steady-state cycle reads: the CPU and memory files, each GPU's power state and busy figure, the
// GPU clients' fdinfo, every temperature, and one throttle counter per core plus one per package.
std::vector<std::string> filesOfACycle(const std::string& root)
{
    const std::string base = root == "/" ? "" : root;
    std::vector<std::string> files{base + "/proc/stat", base + "/proc/meminfo"};
    for (const auto& device : entries(base + "/sys/block", "zram")) {
        files.push_back(device + "/mm_stat");
    }
    for (const auto& card : entries(base + "/sys/class/drm", "card")) {
        addIfPresent(files, card + "/device/power/runtime_status");
        addIfPresent(files, card + "/device/gpu_busy_percent");
    }
    for (const auto& process : entries(base + "/proc", "")) {
        for (const auto& fd : entries(process + "/fd", "")) {
            std::error_code error;
            if (std::filesystem::read_symlink(fd, error).string().starts_with("/dev/dri/")) {
                files.push_back(process + "/fdinfo/" + std::filesystem::path(fd).filename().string());
            }
        }
    }
    for (const auto& zone : entries(base + "/sys/class/thermal", "thermal_zone")) {
        files.push_back(zone + "/temp");
    }
    for (const auto& chip : entries(base + "/sys/class/hwmon", "hwmon")) {
        for (const auto& file : entries(chip, "temp")) {
            if (file.ends_with("_input")) {
                files.push_back(file);
            }
        }
    }
    for (const auto& cpu : entries(base + "/sys/devices/system/cpu", "cpu")) {
        addIfPresent(files, cpu + "/thermal_throttle/core_throttle_count");
    }
    addIfPresent(files, base + "/sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count");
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
    state.counters["files"] = static_cast<double>(filesOfACycle(root).size());
    platform::LinuxMetricSources sources(root);
    platform::SystemClock clock;
    bench::IdleTimer timer;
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

// The GPU probe as a cycle calls it, with its periodic searches for new GPU clients averaged in.
void gpuProbe(benchmark::State& state, const std::string& root)
{
    platform::GpuProbe probe(root);
    platform::SystemClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe.read(clock.monotonicNow()));
    }
}

// One search of every process for DRM fds: what each cycle would cost without the kept client set.
void gpuFullRescan(benchmark::State& state, const std::string& root)
{
    platform::DrmClients clients(root);
    const std::vector<std::string_view> awake{bench::SyntheticDesktop::kGpu};
    for (auto _ : state) {
        clients.discover(true, awake);
    }
    state.counters["clients"] = static_cast<double>(clients.clients().size());
}

// The search made every few seconds: only processes not seen before.
void gpuNewProcessScan(benchmark::State& state, const std::string& root)
{
    platform::DrmClients clients(root);
    const std::vector<std::string_view> awake{bench::SyntheticDesktop::kGpu};
    clients.discover(true, awake);
    for (auto _ : state) {
        clients.discover(false, awake);
    }
}

void thermalProbe(benchmark::State& state, const std::string& root)
{
    platform::ThermalProbe probe(root);
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe.read());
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
    // 500 processes, 6 of them using the GPU, on the 16-CPU desktop's /proc/stat and /proc/meminfo.
    const bench::SyntheticDesktop desktop(500, 6);
    const std::vector<std::pair<std::string, std::string>> roots{
        {"live", "/"},
        {"server-64cpu", std::string(CORVANE_FIXTURES) + "/server-64cpu"},
        {"desktop-16cpu-zram", std::string(CORVANE_FIXTURES) + "/desktop-16cpu-zram"},
        {"desktop-gpu-500proc", desktop.root()},
    };
    for (const auto& [name, root] : roots) {
        benchmark::RegisterBenchmark(("Floor/" + name).c_str(), floorRead, root);
        benchmark::RegisterBenchmark(("Cycle/" + name).c_str(), sampleCycle, root);
        benchmark::RegisterBenchmark(("Parse/" + name).c_str(), parseOnly, root);
    }
    for (const auto& [name, root] : {roots.front(), roots.back()}) {
        benchmark::RegisterBenchmark(("Gpu/" + name).c_str(), gpuProbe, root);
        benchmark::RegisterBenchmark(("GpuFullRescan/" + name).c_str(), gpuFullRescan, root);
        benchmark::RegisterBenchmark(("GpuNewProcessScan/" + name).c_str(), gpuNewProcessScan, root);
        benchmark::RegisterBenchmark(("Thermal/" + name).c_str(), thermalProbe, root);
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

    const auto gpu = reporter.nanoseconds.find("Gpu/desktop-gpu-500proc");
    const auto rescan = reporter.nanoseconds.find("GpuFullRescan/desktop-gpu-500proc");
    if (gpu != reporter.nanoseconds.end() && rescan != reporter.nanoseconds.end()) {
        std::printf("\nGPU probe, 500 processes (6 GPU clients): %.1f us per cycle; searching every process's fds "
                    "each cycle would cost %.1f us (%.0fx)\n",
                    gpu->second / 1e3, rescan->second / 1e3, rescan->second / gpu->second);
    }
    return 0;
}
