// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrmClients.h"

#include "DrmFdinfo.h"
#include "TextFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

std::optional<int> numberName(const char* name)
{
    int value = 0;
    const char* end = name + std::char_traits<char>::length(name);
    const auto [p, error] = std::from_chars(name, end, value);
    if (error != std::errc{} || p != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Closes a directory stream when the scope ends.
struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

Dir openDir(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
    }
    return Dir(dir);
}

// Takes the busy counter that the client's driver reports. False when the text is no longer that of a GPU
// client (the fd was closed and its number reused) or of another client.
bool takeCounter(const DrmFdinfo& info, DrmClients::Client& client)
{
    client.counter = DrmClients::Counter::nanoseconds;
    client.capacity = 1;
    if (info.engineGfxNs || info.driver == "amdgpu") {
        // amdgpu leaves out an engine its client has not used yet.
        client.busy = info.engineGfxNs.value_or(0);
        client.capacity = info.capacityGfx.value_or(1);
    } else if (info.engineRenderNs) {
        client.busy = *info.engineRenderNs;
        client.capacity = info.capacityRender.value_or(1);
    } else if (info.cyclesRcs && info.totalCyclesRcs) {
        client.counter = DrmClients::Counter::cycles;
        client.busy = *info.cyclesRcs;
        client.total = *info.totalCyclesRcs;
    } else {
        return false;
    }
    client.capacity = std::max<std::uint64_t>(client.capacity, 1);
    return true;
}

bool contains(std::span<const std::string_view> list, std::string_view item)
{
    return std::ranges::find(list, item) != list.end();
}

} // namespace

DrmClients::DrmClients(const std::string& root)
    : m_procDir(underRoot(root, "/proc")), m_drmDir(underRoot(root, "/sys/class/drm"))
{}

void DrmClients::refresh(std::span<const std::string_view> pciAddresses)
{
    if (m_refreshes % kRefreshesPerFullScan == 0) {
        discover(true, pciAddresses);
    } else if (m_refreshes % kRefreshesPerNewProcessScan == 0) {
        discover(false, pciAddresses);
    }
    ++m_refreshes;
    std::erase_if(m_clients,
                  [&](Client& client) { return contains(pciAddresses, client.pdev) && !readClient(client); });
}

bool DrmClients::readClient(Client& client)
{
    // A read fails when the process has exited or closed the fd: the client is gone.
    if (!client.fdinfo.read(m_buffer)) {
        return false;
    }
    const DrmFdinfo info = parseDrmFdinfo(m_buffer.contents());
    if (info.clientId != client.id || info.pdev != client.pdev) {
        return false;
    }
    return takeCounter(info, client);
}

void DrmClients::discover(bool everyProcess, std::span<const std::string_view> awake)
{
    const Dir proc = openDir(m_procDir);
    if (!proc) {
        return;
    }
    if (everyProcess) {
        m_nodeDevices.clear(); // GPUs may have been replaced since
    }
    m_listedPids.clear();
    std::string path;
    while (const dirent* entry = ::readdir(proc.get())) {
        const auto pid = numberName(entry->d_name);
        if (!pid) {
            continue;
        }
        const auto known = m_searchesOfPid.find(*pid);
        int searches = known == m_searchesOfPid.end() ? 0 : known->second;
        if ((everyProcess || searches < kSearchesOfANewProcess) && scanProcess(*pid, path, awake)) {
            ++searches;
        }
        m_listedPids.emplace(*pid, std::min(searches, kSearchesOfANewProcess));
    }
    // Forget processes that are gone, so that a reused pid is searched again, and their clients, which may
    // belong to a sleeping GPU and so not be read (and found gone) in the cycles.
    std::erase_if(m_clients, [this](const Client& client) { return !m_listedPids.contains(client.pid); });
    m_searchesOfPid.swap(m_listedPids);
}

const std::string& DrmClients::deviceOfNode(std::string_view node)
{
    const std::string name(node);
    auto found = m_nodeDevices.find(name);
    if (found == m_nodeDevices.end()) {
        std::string address;
        PolledFile uevent(m_drmDir + "/" + name + "/device/uevent");
        if (uevent.read(m_buffer)) {
            address = ueventValue(m_buffer.contents(), "PCI_SLOT_NAME");
        }
        found = m_nodeDevices.emplace(name, std::move(address)).first;
    }
    return found->second;
}

bool DrmClients::scanProcess(int pid, std::string& path, std::span<const std::string_view> awake)
{
    path = m_procDir;
    path += '/';
    path += std::to_string(pid);
    const std::size_t pidPathLength = path.size();
    path += "/fd";
    // Fails for other users' processes and for processes that have just exited: both are skipped.
    const Dir fds = openDir(path);
    if (!fds) {
        return true;
    }
    bool complete = true;
    const int dirFd = ::dirfd(fds.get());
    std::array<char, 64> target{};
    constexpr std::string_view kDri = "/dev/dri/";
    while (const dirent* entry = ::readdir(fds.get())) {
        const auto fd = numberName(entry->d_name);
        if (!fd) {
            continue;
        }
        const ssize_t length = ::readlinkat(dirFd, entry->d_name, target.data(), target.size());
        const std::string_view link(target.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
        if (!link.starts_with(kDri)) {
            continue;
        }
        const bool known = std::ranges::any_of(m_clients, [&](const Client& c) { return c.pid == pid && c.fd == *fd; });
        if (known) {
            continue;
        }
        const std::string& device = deviceOfNode(link.substr(kDri.size()));
        if (!device.empty() && !contains(awake, device)) {
            complete = false; // a sleeping GPU's client: look again when it may be awake
            continue;
        }
        path.resize(pidPathLength);
        path += "/fdinfo/";
        path += entry->d_name;
        Client client{pid, *fd, {}, 0, Counter::nanoseconds, 0, 0, 1, PolledFile(path)};
        if (!client.fdinfo.read(m_buffer)) {
            continue;
        }
        const DrmFdinfo info = parseDrmFdinfo(m_buffer.contents());
        if (!info.clientId || info.pdev.empty() || !takeCounter(info, client)) {
            continue; // a display-only node, or a driver without usage figures
        }
        client.id = *info.clientId;
        client.pdev = std::string(info.pdev);
        m_clients.push_back(std::move(client));
    }
    return complete;
}

} // namespace corvane::platform
