// SPDX-License-Identifier: GPL-3.0-or-later
// LinuxMetricSources and the monitor over a whole scratch tree of kernel files, for three cycles.
//
// The input is cut at every kSeparator byte into pieces. The first kFiles.size() pieces are the tree's files
// for the first cycle (an empty piece: no such file), the next kFiles.size() replace them for the second cycle
// and the next for the third (an empty piece: unchanged). One more piece gives the time between cycles, a byte
// per cycle in steps of 10 ms (700 ms when missing).
//
// `MetricTreeFuzzer --make-seed OUT FIXTURE...` writes such an input from up to three fixture machines.
#include "FuzzCheck.h"
#include "model/MemoryMonitor.h"
#include "platform/linux/LinuxMetricSources.h"
#include "support/ManualTimer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// The byte that ends each piece of the input.
constexpr char kSeparator = '\x1e';
constexpr int kCycles = 3;

// A file's position here is its piece index within each cycle, so reordering these entries changes
// how every seed is read.
constexpr std::array<std::string_view, 27> kFiles{
    "proc/stat",
    "proc/meminfo",
    "sys/block/zram0/mm_stat",
    "sys/class/drm/card0/device/uevent",
    "sys/class/drm/card0/device/gpu_busy_percent",
    "sys/class/drm/card0/device/power/runtime_status",
    "sys/class/drm/card1/device/uevent",
    "sys/class/drm/card1/device/gpu_busy_percent",
    "sys/class/drm/card1/device/power/runtime_status",
    "sys/class/drm/renderD128/device/uevent",
    "proc/100/fdinfo/5",
    "proc/100/fdinfo/6",
    "proc/101/fdinfo/5",
    "sys/class/thermal/thermal_zone0/temp",
    "sys/class/thermal/thermal_zone0/trip_point_0_type",
    "sys/class/thermal/thermal_zone0/trip_point_0_temp",
    "sys/class/thermal/thermal_zone0/trip_point_1_type",
    "sys/class/thermal/thermal_zone0/trip_point_1_temp",
    "sys/class/hwmon/hwmon0/temp1_input",
    "sys/class/hwmon/hwmon0/temp1_max",
    "sys/class/hwmon/hwmon0/temp1_crit",
    "sys/class/hwmon/hwmon0/device/power/control",
    "sys/class/hwmon/hwmon0/device/power/runtime_status",
    "sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count",
    "sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count",
    "sys/devices/system/cpu/cpu0/topology/core_id",
    "sys/devices/system/cpu/cpu0/topology/physical_package_id",
};
// The index of the zram entry in kFiles, which fixtureText looks up by device name.
constexpr std::size_t kZramFile = 2;

// The processes' GPU file descriptors: an fdinfo file of kFiles and the /dev/dri node its fd links to.
struct Client
{
    std::size_t file;
    std::string_view fdLink;
    std::string_view node;
};
// The file values 10, 11 and 12 are the three fdinfo entries of kFiles, in order.
constexpr std::array kClients{
    Client{10, "proc/100/fd/5", "/dev/dri/renderD128"},
    Client{11, "proc/100/fd/6", "/dev/dri/card0"},
    Client{12, "proc/101/fd/5", "/dev/dri/card1"},
};

// n separators give n + 1 pieces: a trailing separator leaves an empty last piece, and empty input
// gives one empty piece.
std::vector<std::string_view> splitPieces(std::string_view input)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto end = input.find(kSeparator);
        pieces.push_back(input.substr(0, end));
        if (end == std::string_view::npos) {
            return pieces;
        }
        input.remove_prefix(end + 1);
    }
}

// tmpfs keeps the thousands of small files of a run off the disk.
fs::path scratchBase()
{
    // /dev/shm is used when it is writable; otherwise the system temporary directory, or "/tmp" if
    // that lookup fails.
    if (::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : temp;
}

class ScratchTree
{
public:
    ScratchTree()
    {
        // mkdtemp fills in the six X's in place, so the writable string buffer is passed and then
        // kept as the root.
        std::string pattern = (scratchBase() / "corvane-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        m_root = pattern;
    }
    ~ScratchTree()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(m_root, ignored);
    }
    // Copying is deleted because two copies would both remove the same directory.
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    [[nodiscard]] const fs::path& root() const { return m_root; }

    // Truncating lets a shorter piece in a later cycle replace the whole earlier text.
    void write(std::size_t file, std::string_view text)
    {
        const fs::path path = m_root / kFiles[file];
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::ssize(text));
        for (const Client& client : kClients) {
            const fs::path link = m_root / client.fdLink;
            std::error_code exists;
            // The fd link is made only the first time its fdinfo file is written; create_symlink
            // would throw on an existing link.
            if (client.file == file && !fs::is_symlink(link, exists)) {
                fs::create_directories(link.parent_path());
                fs::create_symlink(client.node, link);
            }
        }
    }

private:
    fs::path m_root;
};

// Forwards to the real sources and checks every reading on its way to the monitor.
class CheckedSources final : public MetricSources
{
public:
    // Holds a reference only, so the inner sources must outlive this object.
    explicit CheckedSources(MetricSources& inner) : m_inner(inner) {}

    void beginCycle() override { m_inner.beginCycle(); }
    std::optional<MemoryStats> readMemoryStats() override
    {
        auto stats = m_inner.readMemoryStats();
        if (stats) {
            fuzz::checkMemory(*stats);
            // A reading with total 0 is refused here, on top of the six figures adding up.
            FUZZ_CHECK(stats->total > 0);
        }
        return stats;
    }
    std::optional<CPUTicks> readCPUTicks() override
    {
        auto ticks = m_inner.readCPUTicks();
        if (ticks) {
            fuzz::checkTicks(*ticks);
        }
        return ticks;
    }
    std::optional<std::vector<CPUTicks>> readCoreTicks() override
    {
        auto cores = m_inner.readCoreTicks();
        if (cores) {
            std::ranges::for_each(*cores, fuzz::checkTicks);
        }
        return cores;
    }
    GPUBreakdown readGPUBreakdown() override
    {
        const GPUBreakdown gpu = m_inner.readGPUBreakdown();
        fuzz::checkGpu(gpu);
        return gpu;
    }
    ThermalReading readThermalState() override
    {
        ThermalReading reading = m_inner.readThermalState();
        FUZZ_CHECK(!reading.state ||
                   (*reading.state >= ThermalState::nominal && *reading.state <= ThermalState::critical));
        // A temperature comes only from a sensor, and a sensor always gives a state.
        FUZZ_CHECK(!reading.hottest || reading.state);
        return reading;
    }

private:
    MetricSources& m_inner;
};

// Run after each sample, so the history's fractions are checked too.
void checkMonitor(const MemoryMonitor& monitor)
{
    fuzz::checkMemory(monitor.stats());
    FUZZ_CHECK(fuzz::isFraction(monitor.cpuUsage()));
    for (const double load : monitor.coreUsage()) {
        FUZZ_CHECK(fuzz::isFraction(load));
    }
    fuzz::checkFraction(monitor.gpuUsage());
    fuzz::checkGpu(monitor.gpuBreakdown());
    for (const MetricSample& sample : monitor.history()) {
        FUZZ_CHECK(fuzz::isFraction(sample.memory) && fuzz::isFraction(sample.cpu));
        fuzz::checkFraction(sample.thermal);
        fuzz::checkFraction(sample.gpu);
    }
}

// The timing piece comes right after the 3 × 27 = 81 file pieces, at index 81. Its byte for the
// cycle times 10 ms is the step: a byte of 50 gives 500 ms and 0 gives 0 ms. A missing piece or
// byte gives 700 ms.
std::chrono::nanoseconds interval(const std::vector<std::string_view>& pieces, int cycle)
{
    const std::size_t index = kCycles * kFiles.size();
    if (index < pieces.size() && static_cast<std::size_t>(cycle) < pieces[index].size()) {
        return std::chrono::milliseconds(10 * static_cast<unsigned char>(pieces[index][cycle]));
    }
    return std::chrono::milliseconds(700);
}

// --make-seed: the text of each kFiles entry in a fixture machine, where it has one.
std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> fixtureText(const fs::path& machine, std::size_t file)
{
    std::error_code error;
    if (file == kZramFile) {
        // The machine's first zram device, whatever its number.
        std::vector<fs::path> devices;
        // Iteration stops at the first error, leaving whatever devices were found so far.
        for (fs::directory_iterator it(machine / "sys/block", error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename().string().starts_with("zram")) {
                devices.push_back(it->path() / "mm_stat");
            }
        }
        // The sort is lexical, so "zram10" comes before "zram2".
        std::ranges::sort(devices);
        return devices.empty() ? std::nullopt : readFile(devices.front());
    }
    const auto client = std::ranges::find(kClients, file, &Client::file);
    if (client == kClients.end()) {
        return readFile(machine / kFiles[file]);
    }
    // The machine's DRM clients in order, whatever their pids and fds.
    std::vector<fs::path> fdinfos;
    // This finds symlinks in any directory named "fd" under proc that point into /dev/dri/; the
    // recursive iterator does not follow symlinks.
    for (fs::recursive_directory_iterator it(machine / "proc", error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_symlink(ignored) && it->path().parent_path().filename() == "fd" &&
            fs::read_symlink(it->path(), ignored).string().starts_with("/dev/dri/")) {
            // proc/N/fd/M becomes proc/N/fdinfo/M.
            fdinfos.push_back(it->path().parent_path().parent_path() / "fdinfo" / it->path().filename());
        }
    }
    std::ranges::sort(fdinfos);
    // The client's position in kClients picks the fdinfo of that rank in sorted order; with fewer
    // DRM fds there is no text.
    const auto index = static_cast<std::size_t>(client - kClients.begin());
    return index < fdinfos.size() ? readFile(fdinfos[index]) : std::nullopt;
}

// Here argv[0] is OUT and the rest are fixtures, so argc counts 2 to 4 names.
int makeSeed(int argc, char** argv)
{
    if (argc < 2 || argc > 1 + kCycles) {
        std::fprintf(stderr, "usage: --make-seed OUT FIXTURE [FIXTURE [FIXTURE]]\n");
        return 2;
    }
    std::string seed;
    std::array<std::optional<std::string>, kFiles.size()> previous;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // Cycle c reads fixture c + 1, clamped to the last one: with one fixture, all three cycles
        // read it.
        const int machine = std::min(cycle + 1, argc - 1);
        for (std::size_t file = 0; file < kFiles.size(); ++file) {
            const auto text = fixtureText(argv[machine], file);
            // Later cycles write text only when it differs from the last text seen. A file that
            // vanishes gets an empty piece, which the target reads as unchanged.
            if (cycle == 0 || (text && text != previous[file])) {
                seed += text.value_or("");
            }
            if (text) {
                previous[file] = text;
            }
            // Every file piece gets a separator, so a seed has 81 of them and no timing byte, and
            // every cycle uses 700 ms.
            seed += kSeparator;
        }
    }
    std::ofstream out(argv[0], std::ios::binary | std::ios::trunc);
    out << seed;
    return out ? 0 : 1;
}

} // namespace

// The seed mode is checked before libFuzzer parses its own flags, and it exits the process.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc >= 2 && std::string_view((*argv)[1]) == "--make-seed") {
        std::exit(makeSeed(*argc - 2, *argv + 2));
    }
    return 0;
}

// Each input gets a fresh scratch tree and clock, so no state carries over between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto pieces = splitPieces({reinterpret_cast<const char*>(data), size});
    ScratchTree tree;
    test::ManualClock clock;
    test::ManualTimer timer(clock);
    // The NVML library path names a file that is not there.
    platform::LinuxMetricSources kernelSources(
        {.root = tree.root().string(), .clock = &clock, .nvmlLibrary = "/nonexistent/libnvidia-ml.so.1"});
    CheckedSources sources(kernelSources);
    MemoryMonitor monitor(sources, clock, timer);

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (std::size_t file = 0; file < kFiles.size(); ++file) {
            // Cycle c's pieces start at c × 27: the gpu_busy_percent of card1 in cycle 2 is piece
            // 2 × 27 + 7 = 61.
            const std::size_t index = cycle * kFiles.size() + file;
            // An absent or empty piece skips the write, so the file keeps its earlier text or
            // stays missing.
            if (index < pieces.size() && !pieces[index].empty()) {
                tree.write(file, pieces[index]);
            }
        }
        // The clock moves before each sample, so the first sample already sees a time step.
        clock.advance(interval(pieces, cycle));
        monitor.sample();
        checkMonitor(monitor);
    }
    return 0;
}
