// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/LinuxMetricSources.h"

#include "model/CpuLoad.h"
#include "model/MemoryMonitor.h"
#include "platform/linux/ProcStat.h"
#include "support/ManualTimer.h"
#include "support/TempTree.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {
namespace {

using test::fixture;
using test::TempTree;

// Fixture memory figures are written in kB; multiplying by this gives the byte values that
// readMemoryStats returns.
constexpr std::uint64_t KiB = 1024;

// Returns the whole file under the fixture directory as one string, so a fixture's proc/stat can
// be handed straight to parseProcStat.
std::string readText(const std::string& fixturePath)
{
    std::ifstream in(fixture(fixturePath));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one fixture machine directory should read as: its CPU count, its first core's ticks and its
// six memory figures.
struct Machine
{
    const char* name;
    std::size_t cpus;
    // A total of 0 means the first core is not checked; the vm-2cpu entry spells out its sum: busy
    // adds five of the fixture's fields and total adds two more on top.
    CPUTicks firstCore;
    MemoryStats memory; // in kB, as the fixture's files state them
};

TEST(LinuxMetricSources, ReadsFixtureMachines)
{
    // Only vm-2cpu checks its first core; the other two entries check just the core count and the
    // sum. The vm-2cpu memory works out to free 2712300, active 668836, inactive 589572, wired
    // 57732 and compressed 0 kB.
    const Machine machines[] = {
        {"vm-2cpu",
         2,
         {453958 + 3445 + 41225 + 1880 + 5069, 453958 + 3445 + 41225 + 1880 + 5069 + 6288883 + 13368},
         // free, then active = used - wired, inactive = available - free, wired, no compressed memory.
         {4028440, 2712300, 726568 - 57732, 3301872 - 2712300, 57732, 0}},
        {"desktop-16cpu-zram", 16, {}, {32765432, 9123456, 9293953, 12864198, 373809, 1110016}},
        {"server-64cpu", 64, {}, {263856404, 120345678, 55597537, 80888889, 4927148, 2097152}},
    };
    // Each machine gets its own sources rooted at its fixture directory, and beginCycle comes
    // before the CPU reads, which share one proc/stat reading per cycle.
    for (const auto& machine : machines) {
        LinuxMetricSources sources(fixture(machine.name));
        sources.beginCycle();
        const auto cores = sources.readCoreTicks();
        const auto aggregate = sources.readCPUTicks();
        ASSERT_TRUE(cores) << machine.name;
        ASSERT_TRUE(aggregate) << machine.name;
        EXPECT_EQ(cores->size(), machine.cpus) << machine.name;
        if (machine.firstCore.total != 0) {
            EXPECT_EQ(cores->front(), machine.firstCore) << machine.name;
        }
        // The "cpu" line is the sum of the per-CPU lines.
        CPUTicks sum;
        // The per-core busy and total sums must equal the aggregate exactly, not approximately.
        for (const auto& core : *cores) {
            sum.busy += core.busy;
            sum.total += core.total;
        }
        EXPECT_EQ(sum, *aggregate) << machine.name;

        const auto memory = sources.readMemoryStats();
        ASSERT_TRUE(memory) << machine.name;
        const MemoryStats& m = machine.memory;
        // The expected kB figures are scaled field by field to bytes before they are compared.
        EXPECT_EQ(*memory, (MemoryStats{m.total * KiB, m.free * KiB, m.active * KiB, m.inactive * KiB, m.wired * KiB,
                                        m.compressed * KiB}))
            << machine.name;
        // For vm-2cpu: 2712300 + 668836 + 589572 + 57732 + 0 = 4028440 kB, which is the total.
        EXPECT_EQ(memory->free + memory->active + memory->inactive + memory->wired + memory->compressed, memory->total)
            << machine.name << ": the six figures add up";
        // These fixtures give neither GPU nor thermal readings, so both come back
        // default-constructed.
        EXPECT_EQ(sources.readGPUBreakdown(), GPUBreakdown{});
        EXPECT_EQ(sources.readThermalState(), ThermalReading{}) << machine.name << ": no sensors, no state";
    }
}

// Every malformed fixture must yield no aggregate, no cores and no memory stats, and must print
// nothing.
TEST(LinuxMetricSources, MalformedFilesGiveNoReading)
{
    struct Case
    {
        const char* name;
        bool aggregate;
        bool cores;
    };
    const Case cases[] = {
        {"missing", false, false}, {"empty", false, false},          {"truncated", false, false},
        {"garbled", false, false}, {"too-few-fields", false, false}, {"overflow", false, false},
    };
    for (const auto& c : cases) {
        // Output is captured so that any line logged to stdout or stderr fails the case.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        LinuxMetricSources sources(fixture(std::string("malformed/") + c.name));
        sources.beginCycle();
        EXPECT_EQ(sources.readCoreTicks().has_value(), c.cores) << c.name;
        EXPECT_EQ(sources.readCPUTicks().has_value(), c.aggregate) << c.name;
        EXPECT_FALSE(sources.readMemoryStats()) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    }
}

// A monitor on a scratch tree that the test fills with one fixture machine after another.
struct TreeMonitor
{
    // A scratch directory that copyFixture overwrites between samples.
    TempTree tree;
    test::ManualClock clock;
    // The sources read under the scratch root and take their time from the manual clock; the
    // nvmlLibrary path names a file that does not exist.
    LinuxMetricSources sources{{.root = tree.root().string(), .clock = &clock, .nvmlLibrary = "/nonexistent"}};
    test::ManualTimer timer{clock};
    // The monitor is declared last because members are built in declaration order, and it needs
    // sources, clock and timer to exist first.
    MemoryMonitor monitor{sources, clock, timer};

    // One cycle a second after the last, on the given fixture's files (or the same files again).
    void sample(const std::string& fixtureName = {})
    {
        // An empty name leaves the tree as it is, so the next cycle sees the same counters again.
        if (!fixtureName.empty()) {
            tree.copyFixture(fixtureName);
        }
        // The clock moves one second before each sample, so a 250 ms engine delta becomes 0.25.
        clock.advance(std::chrono::seconds{1});
        monitor.sample();
    }
};

TEST(LinuxMetricSources, GpuAndThermalReadingsReachTheMonitor)
{
    TreeMonitor m;
    const MemoryMonitor& monitor = m.monitor;
    // On its first sample the amd-desktop fixture gives 0.42 overall and neither of the two other
    // breakdown figures.
    m.sample("gpu/amd-desktop");
    EXPECT_EQ(monitor.gpuUsage(), 0.42);
    EXPECT_EQ(monitor.gpuBreakdown(), (GPUBreakdown{0.42, std::nullopt, std::nullopt}));
    EXPECT_FALSE(monitor.thermalState()) << "a GPU without a temperature sensor";

    // One second later a client has worked 250 ms: the render figure appears, timed by the monitor's clock.
    m.tree.write("proc/1200/fdinfo/5", "drm-driver:\tamdgpu\ndrm-client-id:\t10\ndrm-pdev:\t0000:03:00.0\n"
                                       "drm-engine-gfx:\t5250000000 ns\n");
    m.sample();
    EXPECT_EQ(monitor.gpuBreakdown(), (GPUBreakdown{0.42, 0.25, std::nullopt}));

    // Putting a GPU-less machine in the tree must clear both the breakdown and the usage.
    m.sample("vm-2cpu");
    EXPECT_EQ(monitor.gpuBreakdown(), GPUBreakdown{}) << "the GPU is gone: nothing stale stays";
    EXPECT_FALSE(monitor.gpuUsage());

    EXPECT_FALSE(monitor.thermalState()) << "a machine without sensors has no thermal state";
    EXPECT_FALSE(monitor.hottestSensor());

    // A fresh monitor is used, so the thermal fixture is read with no earlier state.
    TreeMonitor hot;
    hot.sample("thermal/zone-serious");
    EXPECT_EQ(hot.monitor.thermalState(), ThermalState::serious);
    EXPECT_EQ(hot.monitor.hottestSensor(), (HottestSensor{87000, "x86_pkg_temp"}));
}

TEST(LinuxMetricSources, ReadingsThatFailKeepTheMonitorsValues)
{
    // The same six broken fixtures as in MalformedFilesGiveNoReading.
    const char* broken[] = {"missing", "empty", "truncated", "garbled", "too-few-fields", "overflow"};
    for (const char* name : broken) {
        TreeMonitor m;
        const MemoryMonitor& monitor = m.monitor;
        // Two good samples are needed before cpuUsage is positive, because a load is worked out
        // from two tick readings.
        m.sample("server-64cpu");
        m.sample("server-64cpu-later");
        const MemoryStats stats = monitor.stats();
        const double cpu = monitor.cpuUsage();
        const std::vector<double> cores = monitor.coreUsage();
        ASSERT_EQ(cores.size(), 64u);
        ASSERT_GT(cpu, 0.0);

        // The failed third cycle leaves every value as it was, yet the history still gains an
        // entry and reaches three.
        m.sample(std::string("malformed/") + name);
        EXPECT_EQ(monitor.stats(), stats) << name;
        EXPECT_EQ(monitor.cpuUsage(), cpu) << name;
        EXPECT_EQ(monitor.coreUsage(), cores) << name;
        EXPECT_EQ(monitor.history().size(), 3u) << name;
    }
}

TEST(LinuxMetricSources, UnreadableFilesGiveNoReading)
{
    // The stat and meminfo files lose all permissions, while the tree root stays readable.
    TempTree tree;
    tree.copyFixture("vm-2cpu");
    ::chmod(tree.root().c_str(), 0755);
    ::chmod((tree.root() / "proc/stat").c_str(), 0);
    ::chmod((tree.root() / "proc/meminfo").c_str(), 0);
    // The root path is copied into a string first, so the child process can use it.
    const std::string root = tree.root().string();
    // Root reads anything, so the probe runs in a child that has given up root.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                // Exit code 3 marks that dropping privileges failed, which is kept apart from the
                // probe results 0 and 1; only 0 passes.
                std::_Exit(3);
            }
            LinuxMetricSources sources(root);
            sources.beginCycle();
            const bool none = !sources.readCoreTicks() && !sources.readCPUTicks() && !sources.readMemoryStats();
            std::_Exit(none ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LinuxMetricSources, CpuGoingOfflineBetweenReadings)
{
    TreeMonitor m;
    const MemoryMonitor& monitor = m.monitor;
    // Two samples set up per-core loads for all 64 CPUs.
    m.sample("server-64cpu");
    m.sample("server-64cpu-later");
    ASSERT_EQ(monitor.coreUsage().size(), 64u);
    const auto before = monitor.coreUsage();
    const double cpuBefore = monitor.cpuUsage();

    m.sample("server-64cpu-cpu17-offline");
    EXPECT_EQ(monitor.coreUsage(), before) << "64 loads kept for the cycle in which the count changed";
    // The aggregate goes on: the kernel keeps counting the offline CPU's frozen ticks in the "cpu" line.
    std::vector<CPUTicks> ignored;
    // Only the aggregate is used here; the core list goes into a vector that is then ignored.
    const auto later = parseProcStat(readText("server-64cpu-later/proc/stat"), ignored).aggregate;
    const auto offline = parseProcStat(readText("server-64cpu-cpu17-offline/proc/stat"), ignored).aggregate;
    ASSERT_TRUE(later && offline);
    // The expected load comes from the same two files through loadBetween.
    EXPECT_EQ(monitor.cpuUsage(), loadBetween(*later, *offline));
    EXPECT_NE(monitor.cpuUsage(), cpuBefore);

    // The same 63-core counters are read twice, so each core's delta is zero and each load is 0.0.
    m.sample(); // same counters again
    EXPECT_EQ(monitor.coreUsage(), std::vector<double>(63, 0.0)) << "63 CPUs from the next cycle on";
}

TEST(LinuxMetricSources, ReadsProcStatOncePerCycle)
{
    TempTree tree;
    tree.copyFixture("vm-2cpu");
    // No clock is passed here, and the sources read the scratch tree directly.
    LinuxMetricSources sources(tree.root().string());
    sources.beginCycle();
    const auto cores = sources.readCoreTicks();
    // Deleting the file after the first read shows that readCPUTicks uses the reading cached for
    // this cycle.
    std::filesystem::remove(tree.root() / "proc/stat");
    EXPECT_TRUE(sources.readCPUTicks()) << "the same cycle shares one reading";
    // A new cycle reads the file again, and since it is gone, both reads fail.
    sources.beginCycle();
    EXPECT_FALSE(sources.readCoreTicks());
    EXPECT_FALSE(sources.readCPUTicks());
}

TEST(LinuxMetricSources, ZramDevicesComingAndGoing)
{
    TempTree tree;
    tree.copyFixture("desktop-16cpu-zram");
    LinuxMetricSources sources(tree.root().string());
    // The third field of zram0's mm_stat in the fixture.
    const std::uint64_t zram0 = 1136656384;
    // Memory reads need no beginCycle here.
    EXPECT_EQ(sources.readMemoryStats()->compressed, zram0);

    // A device removed: its memory goes at once.
    std::filesystem::remove_all(tree.root() / "sys/block/zram0");
    // With the device removed, the very next read drops compressed to zero.
    EXPECT_EQ(sources.readMemoryStats()->compressed, 0u);

    // A new device is found within a few seconds' worth of reads.
    tree.write("sys/block/zram2/mm_stat", "100 50 4096 0 4096 0 0 0 0\n");
    std::uint64_t compressed = 0;
    // The test allows up to 20 reads, stopping at the first non-zero value, since the new device
    // may not be seen on the first read. The expected 4096 is the third field that was just
    // written.
    for (int i = 0; i < 20 && compressed == 0; ++i) {
        compressed = sources.readMemoryStats()->compressed;
    }
    EXPECT_EQ(compressed, 4096u);

    // A malformed device file adds nothing and breaks nothing.
    tree.write("sys/block/zram2/mm_stat", "garbage\n");
    // The garbled device gives 0, and readMemoryStats still returns a value, which is dereferenced
    // here.
    EXPECT_EQ(sources.readMemoryStats()->compressed, 0u);
}

} // namespace
} // namespace corvane::platform
