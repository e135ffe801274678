// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::platform {

// The processes' open DRM file descriptors and their render-engine busy counters (/proc/<pid>/fdinfo/<fd>).
//
// Finding them means listing every fd of every process, far too costly for every cycle. So the set of
// (pid, fd) pairs that point at a GPU is kept, and only those fdinfo files are read each cycle. Processes that
// appeared since the last look are searched every few seconds, and all processes again now and then, for the
// rare process that opens a GPU long after it started. Processes of other users can't be read and are skipped.
class DrmClients
{
public:
    // How a client's busy counter is to be read.
    enum class Counter
    {
        nanoseconds, // busy time of the engine
        cycles,      // busy GPU cycles, over `total` timestamp cycles (xe)
    };

    struct Client
    {
        int pid = 0;
        int fd = 0;
        std::string pdev;
        std::uint64_t id = 0; // drm-client-id: fds that share it are one client
        Counter counter = Counter::nanoseconds;
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
        std::uint64_t capacity = 1; // engines whose time `busy` sums
        PolledFile fdinfo;
    };

    explicit DrmClients(const std::string& root = "/");

    // Brings the clients of the GPUs at the given PCI addresses up to date; called once per cycle, and only
    // while some awake GPU needs the figures. Clients of other GPUs (asleep ones) are left alone.
    void refresh(std::span<const std::string_view> pciAddresses);

    [[nodiscard]] const std::vector<Client>& clients() const { return m_clients; }

    // Every this many refreshes, new processes are searched (about 5 s at 0.7 s), and every kRefreshesPerFullScan
    // all processes (about 5 min).
    static constexpr int kRefreshesPerNewProcessScan = 7;
    static constexpr int kRefreshesPerFullScan = 430;
    // A process is searched by this many searches after it first appears, then only by full searches.
    static constexpr int kSearchesOfANewProcess = 2;

    // Searches processes for DRM fds now. `everyProcess` false: only processes that appeared recently. The fds
    // of GPUs not in `awake` are left for a later search: reading a client's fdinfo can wake its GPU (xe).
    void discover(bool everyProcess, std::span<const std::string_view> awake);

private:
    bool readClient(Client& client);
    // False when the process holds a sleeping GPU, so that it is searched again later.
    bool scanProcess(int pid, std::string& path, std::span<const std::string_view> awake);
    // The PCI address of the GPU behind a /dev/dri node ("renderD128"), from sysfs; empty when unknown.
    const std::string& deviceOfNode(std::string_view node);

    std::string m_procDir;
    std::string m_drmDir;
    std::unordered_map<std::string, std::string> m_nodeDevices;
    std::vector<Client> m_clients;
    std::unordered_map<int, int> m_searchesOfPid;
    std::unordered_map<int, int> m_listedPids;
    int m_refreshes = 0;
    FileBuffer m_buffer;
};

} // namespace corvane::platform
