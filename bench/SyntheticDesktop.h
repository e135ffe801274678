// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A desktop machine's files written into a scratch directory: /proc/stat and /proc/meminfo of the 16-CPU
// fixture, an amdgpu card, `processes` processes with 24 open fds each of which `gpuClients` hold the GPU,
// two thermal zones, a hwmon chip with five temperatures and eight CPUs with throttle counters.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace corvane::bench {

// Owns a scratch directory for its whole lifetime: the constructor builds the tree and the
// destructor deletes it, so root() is only valid while the object lives. The benchmarks hand
// root() to the probes as their filesystem root.
class SyntheticDesktop
{
public:
    // Used as the PCI slot in both uevent files and as drm-pdev in every client's fdinfo. The
    // benchmarks pass it as the awake GPU, so each of the synthetic clients matches the card.
    static constexpr const char* kGpu = "0000:03:00.0";

    SyntheticDesktop(int processes, int gpuClients)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
        // std::string and not a literal.
        m_root = ::mkdtemp(pattern.data());
        namespace fs = std::filesystem;
        const fs::path fixture = fs::path(CORVANE_FIXTURES) / "desktop-16cpu-zram";
        // Copied first, so that everything written below is added to the fixture's /proc/stat and
        // /proc/meminfo.
        fs::copy(fixture, m_root, fs::copy_options::recursive);

        const std::string pdev = kGpu;
        write("sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\nPCI_SLOT_NAME=" + pdev + "\n");
        // The render node carries the same driver and slot as card0, so fds that clients open on
        // renderD128 map to that card.
        write("sys/class/drm/renderD128/device/uevent", "DRIVER=amdgpu\nPCI_SLOT_NAME=" + pdev + "\n");
        write("sys/class/drm/card0/device/power/runtime_status", "active\n");
        write("sys/class/drm/card0/device/gpu_busy_percent", "42\n");
        // A connector directory also starts with "card": filesOfACycle lists it, and addIfPresent
        // skips it because it has no device/ files.
        write("sys/class/drm/card0-DP-1/status", "connected\n");

        const char* ordinary[] = {"/dev/null",
                                  "/dev/pts/0",
                                  "socket:[40123]",
                                  "anon_inode:[eventfd]",
                                  "pipe:[9876]",
                                  "/usr/lib/x86_64-linux-gnu/libc.so.6",
                                  "/home/user/.cache/app.db"};
        // Pids start at 1000, so each process directory has a distinct numeric name.
        for (int i = 0; i < processes; ++i) {
            const std::string pid = std::to_string(1000 + i);
            fs::create_directories(m_root / "proc" / pid / "fd");
            write("proc/" + pid + "/comm", "app\n");
            // Clients are spaced at processes / gpuClients. For 500 and 6 the stride is 83, so
            // pids 1000, 1083, … 1415 are clients. Index 498 gives 498 / 83 = 6, which is not
            // below 6, so exactly 6 clients result.
            const bool client = i % (processes / gpuClients) == 0 && i / (processes / gpuClients) < gpuClients;
            for (int fd = 0; fd < 24; ++fd) {
                // Only fd 17 of a client points into /dev/dri/. The other 23 fds cycle through the
                // seven ordinary targets via fd % 7.
                const bool gpu = client && fd == 17;
                const std::string target = gpu ? "/dev/dri/renderD128" : ordinary[fd % 7];
                // The links dangle inside the scratch tree, which is harmless: only the link text
                // is read, through read_symlink.
                fs::create_symlink(target, m_root / "proc" / pid / "fd" / std::to_string(fd));
                if (gpu) {
                    write("proc/" + pid + "/fdinfo/17",
                          "pos:\t0\nflags:\t02100002\nmnt_id:\t24\nino:\t1034\ndrm-driver:\tamdgpu\ndrm-client-id:\t" +
                              std::to_string(i) + "\ndrm-pdev:\t" + pdev +
                              "\ndrm-memory-vram:\t163840 KiB\ndrm-memory-gtt:\t4096 KiB\n"
                              "drm-engine-gfx:\t5000000000 ns\ndrm-engine-compute:\t0 ns\ndrm-engine-dma:\t1500 ns\n");
                }
            }
        }

        for (int zone = 0; zone < 2; ++zone) {
            const std::string dir = "sys/class/thermal/thermal_zone" + std::to_string(zone) + "/";
            write(dir + "temp", "48000\n");
            write(dir + "trip_point_0_type", "passive\n");
            write(dir + "trip_point_0_temp", "95000\n");
            write(dir + "trip_point_1_type", "critical\n");
            write(dir + "trip_point_1_temp", "105000\n");
        }
        for (int t = 1; t <= 5; ++t) {
            const std::string base = "sys/class/hwmon/hwmon0/temp" + std::to_string(t);
            write(base + "_input", "51000\n");
            write(base + "_max", "86000\n");
            write(base + "_crit", "100000\n");
        }
        for (int cpu = 0; cpu < 8; ++cpu) {
            const std::string dir = "sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/";
            write(dir + "topology/physical_package_id", "0\n");
            write(dir + "topology/core_id", std::to_string(cpu) + "\n");
            write(dir + "thermal_throttle/core_throttle_count", "3\n");
            write(dir + "thermal_throttle/package_throttle_count", "7\n");
        }
    }
    ~SyntheticDesktop()
    {
        std::error_code ignored;
        // Errors are swallowed so that the destructor cannot throw.
        std::filesystem::remove_all(m_root, ignored);
    }
    SyntheticDesktop(const SyntheticDesktop&) = delete;
    // Copying is deleted because two copies would each delete the same directory.
    SyntheticDesktop& operator=(const SyntheticDesktop&) = delete;

    [[nodiscard]] std::string root() const { return m_root.string(); }

private:
    void write(const std::string& relative, const std::string& text)
    {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        // create_directories makes any missing parents. trunc overwrites a file that the fixture
        // already holds.
        std::ofstream(path, std::ios::trunc) << text;
    }

    std::filesystem::path m_root;
};

} // namespace corvane::bench
