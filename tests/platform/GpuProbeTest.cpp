// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/GpuProbe.h"

#include "support/OpenWatch.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::platform {
namespace {

using namespace std::chrono_literals;
using test::fixture;
using test::OpenWatch;
using test::ScopedEnv;
using test::TempTree;

constexpr auto none = std::nullopt;
constexpr auto kCycle = std::chrono::nanoseconds(700ms);
const char* const kNoNvml = "/nonexistent/libnvidia-ml.so.1";

std::string amdFdinfo(int client, const std::string& pdev, std::uint64_t gfxNs)
{
    return "pos:\t0\nflags:\t02100002\ndrm-driver:\tamdgpu\ndrm-client-id:\t" + std::to_string(client) +
           "\ndrm-pdev:\t" + pdev + "\ndrm-engine-gfx:\t" + std::to_string(gfxNs) + " ns\ndrm-engine-compute:\t0 ns\n";
}

std::string i915Fdinfo(int client, std::uint64_t renderNs)
{
    return "pos:\t0\nflags:\t02100002\ndrm-driver:\ti915\ndrm-client-id:\t" + std::to_string(client) +
           "\ndrm-pdev:\t0000:00:02.0\ndrm-engine-render:\t" + std::to_string(renderNs) + " ns\n";
}

TEST(GpuProbe, ReadsFixtureMachines)
{
    struct Case
    {
        const char* machine;
        GPUBreakdown first;  // no render figure yet: it needs an interval
        GPUBreakdown second; // counters unchanged: idle render engine
    };
    const Case cases[] = {
        {"gpu/amd-desktop", {0.42, none, none}, {0.42, 0.0, none}},
        {"gpu/intel-laptop", {}, {0.0, 0.0, none}},
        {"gpu/hybrid-laptop", {}, {0.0, 0.0, none}}, // the sleeping AMD GPU's 99 % is never read
        {"gpu/no-gpu", {}, {}},
        {"gpu/two-amd", {0.7, none, none}, {0.7, 0.0, none}},
        {"gpu/nvidia", {}, {}}, // no NVIDIA library installed: no figure, no error
    };
    for (const auto& c : cases) {
        GpuProbe probe(fixture(c.machine), kNoNvml);
        EXPECT_EQ(probe.read(0ns), c.first) << c.machine;
        EXPECT_EQ(probe.read(kCycle), c.second) << c.machine;
    }
}

TEST(GpuProbe, RendererIsTheEnginesShareOfTheInterval)
{
    TempTree tree;
    tree.copyFixture("gpu/amd-desktop");
    const std::string pdev = "0000:03:00.0";
    GpuProbe probe(tree.root().string(), kNoNvml);
    probe.read(0ns);

    // 70 ms and 140 ms of work by the two clients in 700 ms.
    tree.write("proc/1200/fdinfo/5", amdFdinfo(10, pdev, 5'070'000'000));
    tree.write("proc/1300/fdinfo/7", amdFdinfo(11, pdev, 9'140'000'000));
    EXPECT_EQ(probe.read(kCycle).renderer, 0.3);

    // A counter that goes backwards (the driver reset its context) counts as idle, not as a huge figure.
    tree.write("proc/1200/fdinfo/5", amdFdinfo(10, pdev, 1'000));
    tree.write("proc/1300/fdinfo/7", amdFdinfo(11, pdev, 9'175'000'000));
    EXPECT_EQ(probe.read(2 * kCycle).renderer, 0.05);

    // The second client's process exits; the first goes on from its new counter.
    std::filesystem::remove_all(tree.root() / "proc/1300");
    tree.write("proc/1200/fdinfo/5", amdFdinfo(10, pdev, 1'000 + 7'000'000));
    EXPECT_EQ(probe.read(3 * kCycle).renderer, 0.01);

    // More work than time (counters read a little apart) is capped at 100 %.
    tree.write("proc/1200/fdinfo/5", amdFdinfo(10, pdev, 1'000 + 7'000'000 + 800'000'000));
    EXPECT_EQ(probe.read(4 * kCycle).renderer, 1.0);
}

TEST(GpuProbe, ClientsSharingAnIdAreCountedOnce)
{
    TempTree tree;
    tree.copyFixture("gpu/intel-laptop");
    GpuProbe probe(tree.root().string(), kNoNvml);
    probe.read(0ns);
    // Processes 2000 and 2001 hold the same client (an inherited fd): its 350 ms count once.
    tree.write("proc/2000/fdinfo/6", i915Fdinfo(3, 2'350'000'000));
    tree.write("proc/2001/fdinfo/6", i915Fdinfo(3, 2'350'000'000));
    tree.write("proc/2002/fdinfo/9", i915Fdinfo(4, 7'070'000'000));
    const auto breakdown = probe.read(kCycle);
    EXPECT_EQ(breakdown.renderer, 0.6);
    EXPECT_EQ(breakdown.device, 0.6); // Intel's overall figure is its render engine
}

TEST(GpuProbe, XeCountsCyclesAgainstTheGpuTimestamp)
{
    TempTree tree;
    tree.write("sys/class/drm/card0/device/uevent", "DRIVER=xe\nPCI_SLOT_NAME=0000:00:02.0\n");
    tree.write("sys/class/drm/card0/device/power/runtime_status", "active\n");
    std::filesystem::create_directories(tree.root() / "proc/500/fd");
    ASSERT_EQ(::symlink("/dev/dri/renderD128", (tree.root() / "proc/500/fd/4").c_str()), 0);
    const auto xe = [](std::uint64_t busy, std::uint64_t total) {
        return "drm-driver:\txe\ndrm-client-id:\t8\ndrm-pdev:\t0000:00:02.0\ndrm-cycles-rcs:\t" + std::to_string(busy) +
               "\ndrm-total-cycles-rcs:\t" + std::to_string(total) + "\n";
    };
    tree.write("proc/500/fdinfo/4", xe(1000, 100'000));
    GpuProbe probe(tree.root().string(), kNoNvml);
    probe.read(0ns);
    tree.write("proc/500/fdinfo/4", xe(1000 + 4'000, 100'000 + 10'000));
    EXPECT_EQ(probe.read(kCycle), (GPUBreakdown{0.4, 0.4, none}));
}

TEST(GpuProbe, NeverTouchesASleepingGpu)
{
    TempTree tree;
    tree.copyFixture("gpu/hybrid-laptop");
    // The sleeping GPU's busy figure, and the fdinfo of its client (the display server): reading either can
    // wake it.
    OpenWatch busy(tree.root() / "sys/class/drm/card1/device/gpu_busy_percent");
    OpenWatch client(tree.root() / "proc/3001/fdinfo/8");
    ASSERT_TRUE(busy.watching());
    ASSERT_TRUE(client.watching());

    GpuProbe probe(tree.root().string(), kNoNvml);
    int read = 0;
    for (; read <= GpuProbe::kReadsPerCardScan + DrmClients::kRefreshesPerNewProcessScan; ++read) {
        const GPUBreakdown expected = read == 0 ? GPUBreakdown{} : GPUBreakdown{0.0, 0.0, none};
        EXPECT_EQ(probe.read(read * kCycle), expected);
    }
    EXPECT_FALSE(busy.opened());
    EXPECT_FALSE(client.opened());

    // The check is real: once the GPU is awake its figure is read, and its client is found at the next search.
    tree.write("sys/class/drm/card1/device/power/runtime_status", "active\n");
    EXPECT_EQ(probe.read(read++ * kCycle).device, 0.99);
    EXPECT_TRUE(busy.opened());
    for (int i = 0; i < DrmClients::kRefreshesPerNewProcessScan; ++i) {
        probe.read(read++ * kCycle);
    }
    EXPECT_TRUE(client.opened());

    // Back asleep: nothing from it, not a stale 99 % nor a 0, and its client is left alone.
    tree.write("sys/class/drm/card1/device/power/runtime_status", "suspended\n");
    busy.opened();
    client.opened();
    EXPECT_EQ(probe.read(read++ * kCycle), (GPUBreakdown{0.0, 0.0, none}));
    EXPECT_FALSE(busy.opened());
    EXPECT_FALSE(client.opened());
}

TEST(GpuProbe, ClientsOfASleepingGpuAreDroppedWhenTheirProcessEnds)
{
    TempTree tree;
    tree.copyFixture("gpu/hybrid-laptop");
    DrmClients clients(tree.root().string());
    const std::vector<std::string_view> both{"0000:00:02.0", "0000:01:00.0"};
    const std::vector<std::string_view> integratedOnly{"0000:00:02.0"};
    clients.refresh(both);
    ASSERT_EQ(clients.clients().size(), 2u);

    // The discrete GPU falls asleep, so its client is no longer read; then the display server exits.
    std::filesystem::remove_all(tree.root() / "proc/3001");
    for (int i = 1; i <= DrmClients::kRefreshesPerNewProcessScan; ++i) {
        clients.refresh(integratedOnly);
    }
    ASSERT_EQ(clients.clients().size(), 1u) << "its kept fdinfo descriptor is let go";
    EXPECT_EQ(clients.clients().front().pid, 3000);
}

TEST(GpuProbe, EngineCapacityDividesTheBusyTime)
{
    TempTree tree;
    tree.copyFixture("gpu/intel-laptop");
    const auto withCapacity = [](std::uint64_t renderNs) {
        return "drm-driver:\ti915\ndrm-client-id:\t4\ndrm-pdev:\t0000:00:02.0\ndrm-engine-render:\t" +
               std::to_string(renderNs) + " ns\ndrm-engine-capacity-render:\t2\n";
    };
    std::filesystem::remove_all(tree.root() / "proc/2000");
    std::filesystem::remove_all(tree.root() / "proc/2001");
    tree.write("proc/2002/fdinfo/9", withCapacity(1'000));
    GpuProbe probe(tree.root().string(), kNoNvml);
    probe.read(0ns);
    // Both render engines busy for half the interval: 700 ms of engine time over 2 × 700 ms.
    tree.write("proc/2002/fdinfo/9", withCapacity(1'000 + 700'000'000));
    EXPECT_EQ(probe.read(kCycle).renderer, 0.5);
}

TEST(GpuProbe, BadBusyValuesGiveNoFigure)
{
    TempTree tree;
    tree.copyFixture("gpu/amd-desktop");
    GpuProbe probe(tree.root().string(), kNoNvml);
    // Figures beyond 0..100 % are no percentage either.
    for (const char* value : {"", "\n", "abc\n", "42abc\n", "42\n\n", " 42\n", "4.2\n", "101\n", "45000\n", "-1\n"}) {
        tree.write("sys/class/drm/card0/device/gpu_busy_percent", value);
        EXPECT_FALSE(probe.read(0ns).device) << '"' << value << '"';
    }
    std::filesystem::remove(tree.root() / "sys/class/drm/card0/device/gpu_busy_percent");
    EXPECT_FALSE(probe.read(0ns).device);
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "17\n");
    EXPECT_EQ(probe.read(0ns).device, 0.17);
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "100\n");
    EXPECT_EQ(probe.read(0ns).device, 1.0);
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "0\n");
    EXPECT_EQ(probe.read(0ns).device, 0.0);
}

TEST(GpuProbe, CardsThatComeAndGo)
{
    TempTree tree;
    tree.copyFixture("gpu/two-amd");
    GpuProbe probe(tree.root().string(), kNoNvml);
    EXPECT_EQ(probe.read(0ns).device, 0.7);

    // The 70 % eGPU is unplugged between discovery and reading: the other card goes on, nothing stale stays.
    std::filesystem::remove_all(tree.root() / "sys/class/drm/card1");
    EXPECT_EQ(probe.read(kCycle).device, 0.3);
    EXPECT_EQ(probe.read(2 * kCycle).device, 0.3);

    // Plugged in again: found at the next listing of the cards.
    tree.copyFixture("gpu/two-amd");
    std::optional<double> device;
    for (int i = 0; i <= GpuProbe::kReadsPerCardScan && device != 0.7; ++i) {
        device = probe.read((3 + i) * kCycle).device;
    }
    EXPECT_EQ(device, 0.7);
}

TEST(GpuProbe, ClientsThatComeAndGo)
{
    TempTree tree;
    tree.copyFixture("gpu/amd-desktop");
    const std::string pdev = "0000:03:00.0";
    GpuProbe probe(tree.root().string(), kNoNvml);
    probe.read(0ns);

    // The fdinfo file vanishes as it is read (the process closed the fd): the client is dropped quietly.
    std::filesystem::remove(tree.root() / "proc/1300/fdinfo/7");
    EXPECT_EQ(probe.read(kCycle).renderer, 0.0);
    // fd 5 is closed and its number reused for a plain file: no longer a client.
    tree.write("proc/1200/fdinfo/5", "pos:\t0\nflags:\t02\nmnt_id:\t25\nino:\t7\n");
    EXPECT_EQ(probe.read(2 * kCycle).renderer, 0.0);
    // Even with their old counters back, neither is read again until the processes are searched afresh.
    tree.write("proc/1200/fdinfo/5", amdFdinfo(10, pdev, 6'000'000'000));
    EXPECT_EQ(probe.read(3 * kCycle).renderer, 0.0);

    // A process that starts using the GPU is found within a few seconds, and counts from its next interval.
    std::filesystem::create_directories(tree.root() / "proc/1500/fd");
    ASSERT_EQ(::symlink("/dev/dri/renderD128", (tree.root() / "proc/1500/fd/3").c_str()), 0);
    tree.write("proc/1500/fdinfo/3", amdFdinfo(20, pdev, 100));
    int reads = 4;
    std::optional<double> renderer = 0.0;
    std::uint64_t counter = 100;
    for (; reads < 4 + DrmClients::kRefreshesPerNewProcessScan + 2 && renderer == 0.0; ++reads) {
        counter += 350'000'000; // busy half of each interval
        tree.write("proc/1500/fdinfo/3", amdFdinfo(20, pdev, counter));
        renderer = probe.read(reads * kCycle).renderer;
    }
    EXPECT_EQ(renderer, 0.5);
    EXPECT_LE(reads - 4, DrmClients::kRefreshesPerNewProcessScan + 1);
}

TEST(GpuProbe, ProcessesThatOpenTheGpuLate)
{
    TempTree tree;
    tree.copyFixture("gpu/amd-desktop");
    DrmClients clients(tree.root().string());
    const std::vector<std::string_view> gpus{"0000:03:00.0"};
    const auto refreshUntilFound = [&](int pid, int limit) {
        for (int i = 0; i < limit; ++i) {
            clients.refresh(gpus);
            if (std::ranges::any_of(clients.clients(), [&](const auto& c) { return c.pid == pid; })) {
                return i + 1;
            }
        }
        return 0;
    };
    ASSERT_EQ(refreshUntilFound(1200, 1), 1);

    // Process 1400 started without the GPU and opens it a moment later: the next search of new processes finds it.
    ASSERT_EQ(::symlink("/dev/dri/renderD128", (tree.root() / "proc/1400/fd/11").c_str()), 0);
    tree.write("proc/1400/fdinfo/11", amdFdinfo(30, "0000:03:00.0", 0));
    EXPECT_EQ(refreshUntilFound(1400, DrmClients::kRefreshesPerNewProcessScan),
              DrmClients::kRefreshesPerNewProcessScan);

    // An AMD client that has opened the GPU but not rendered yet has no gfx line; it is followed all the same.
    ASSERT_EQ(::symlink("/dev/dri/renderD128", (tree.root() / "proc/1400/fd/12").c_str()), 0);
    tree.write("proc/1400/fdinfo/12", "drm-driver:\tamdgpu\ndrm-client-id:\t31\ndrm-pdev:\t0000:03:00.0\n");
    clients.discover(true, gpus);
    EXPECT_TRUE(std::ranges::any_of(clients.clients(), [](const auto& c) { return c.id == 31 && c.busy == 0; }));

    // A process searched twice already is settled: it is only searched again by the full search.
    std::filesystem::remove_all(tree.root() / "proc/1400");
    clients.refresh(gpus); // its client is dropped
    tree.copyFixture("gpu/amd-desktop");
    for (int i = 0; i < 2 * DrmClients::kRefreshesPerNewProcessScan; ++i) {
        clients.refresh(gpus); // process 1400 reappears without the GPU (a reused pid) and is searched twice
    }
    ASSERT_EQ(::symlink("/dev/dri/renderD128", (tree.root() / "proc/1400/fd/11").c_str()), 0);
    tree.write("proc/1400/fdinfo/11", amdFdinfo(30, "0000:03:00.0", 0));
    const int found = refreshUntilFound(1400, DrmClients::kRefreshesPerFullScan);
    EXPECT_GT(found, 2 * DrmClients::kRefreshesPerNewProcessScan);
    EXPECT_NE(found, 0);
}

TEST(GpuProbe, OtherUsersProcessesAreSkippedSilently)
{
    TempTree tree;
    tree.copyFixture("gpu/amd-desktop");
    ::chmod(tree.root().c_str(), 0755);
    // Process 1300 belongs to someone else: its fds can't be listed.
    ::chmod((tree.root() / "proc/1300/fd").c_str(), 0700);
    // The unprivileged child moves both counters on; only its own process's may count.
    ::chmod((tree.root() / "proc/1200/fdinfo/5").c_str(), 0666);
    ::chmod((tree.root() / "proc/1300/fdinfo/7").c_str(), 0666);
    const std::string pdev = "0000:03:00.0";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(10);
        }
        GpuProbe probe(tree.root().string(), kNoNvml);
        probe.read(0ns);
        std::ofstream(tree.root() / "proc/1200/fdinfo/5", std::ios::trunc) << amdFdinfo(10, pdev, 5'070'000'000);
        std::ofstream(tree.root() / "proc/1300/fdinfo/7", std::ios::trunc) << amdFdinfo(11, pdev, 9'140'000'000);
        // 70 ms of work by the readable client in 700 ms; the other user's 140 ms would make it 30 %.
        const auto renderer = probe.read(kCycle).renderer;
        ::_exit(renderer == 0.1 ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The loaded fake library's call counter, or -1 when the library is not loaded at all.
int nvmlCalls(const char* library)
{
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return -1;
    }
    auto* calls = reinterpret_cast<int (*)()>(::dlsym(handle, "fakeNvmlCalls"));
    const int n = calls ? calls() : -1;
    ::dlclose(handle);
    return n;
}

TEST(GpuProbe, NvidiaThroughItsLibrary)
{
    struct Case
    {
        const char* what;
        const char* library;
        const char* fail;
        const char* gpu;
        std::optional<double> device;
    };
    const Case cases[] = {
        {"reports 55 %", FAKE_NVML_COMPLETE, nullptr, nullptr, 0.55},
        {"reports 80 %", FAKE_NVML_COMPLETE, nullptr, "80", 0.8},
        {"reports an impossible 450 %", FAKE_NVML_COMPLETE, nullptr, "450", none},
        {"initialisation fails", FAKE_NVML_COMPLETE, "init", nullptr, none},
        {"the device is not found", FAKE_NVML_COMPLETE, "handle", nullptr, none},
        {"the reading fails", FAKE_NVML_COMPLETE, "utilization", nullptr, none},
        {"a symbol is missing", FAKE_NVML_INCOMPLETE, nullptr, nullptr, none},
        {"no library", kNoNvml, nullptr, nullptr, none},
    };
    for (const auto& c : cases) {
        std::optional<ScopedEnv> fail, gpu;
        if (c.fail) {
            fail.emplace("FAKE_NVML_FAIL", c.fail);
        }
        if (c.gpu) {
            gpu.emplace("FAKE_NVML_GPU", c.gpu);
        }
        GpuProbe probe(fixture("gpu/nvidia"), c.library);
        const auto breakdown = probe.read(0ns);
        EXPECT_EQ(breakdown.device, c.device) << c.what;
        EXPECT_FALSE(breakdown.renderer) << c.what;
        EXPECT_FALSE(breakdown.tiler) << c.what;
    }
    EXPECT_EQ(nvmlCalls(FAKE_NVML_COMPLETE), -1) << "the library is let go with the probe";
}

TEST(GpuProbe, NvidiaLibraryIsLoadedOnceAndOnlyForAnAwakeGpu)
{
    TempTree tree;
    tree.copyFixture("gpu/nvidia");
    tree.write("sys/class/drm/card0/device/power/runtime_status", "suspended\n");
    GpuProbe probe(tree.root().string(), FAKE_NVML_COMPLETE);
    EXPECT_EQ(probe.read(0ns), GPUBreakdown{});
    EXPECT_EQ(nvmlCalls(FAKE_NVML_COMPLETE), -1) << "loading NVIDIA's library would wake the GPU";

    tree.write("sys/class/drm/card0/device/power/runtime_status", "active\n");
    EXPECT_EQ(probe.read(kCycle).device, 0.55);
    const int afterFirst = nvmlCalls(FAKE_NVML_COMPLETE);
    EXPECT_EQ(probe.read(2 * kCycle).device, 0.55);
    // Later cycles ask only for the utilisation: no new initialisation or device look-up.
    EXPECT_EQ(nvmlCalls(FAKE_NVML_COMPLETE), afterFirst + 1);
}

} // namespace
} // namespace corvane::platform
