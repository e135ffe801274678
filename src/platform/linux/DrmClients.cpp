#include "DrmClients.h"

#include "DrmFdinfo.h"

#include <algorithm>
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
    if (info.engineGfxNs) {
        client.counter = DrmClients::Counter::nanoseconds;
        client.busy = *info.engineGfxNs;
    } else if (info.engineRenderNs) {
        client.counter = DrmClients::Counter::nanoseconds;
        client.busy = *info.engineRenderNs;
    } else if (info.cyclesRcs && info.totalCyclesRcs) {
        client.counter = DrmClients::Counter::cycles;
        client.busy = *info.cyclesRcs;
        client.total = *info.totalCyclesRcs;
    } else {
        return false;
    }
    return true;
}

} // namespace

DrmClients::DrmClients(const std::string& root) : m_procDir(underRoot(root, "/proc")) {}

void DrmClients::refresh(std::span<const std::string_view> pciAddresses)
{
    if (m_refreshes % kRefreshesPerFullScan == 0) {
        discover(true);
    } else if (m_refreshes % kRefreshesPerNewProcessScan == 0) {
        discover(false);
    }
    ++m_refreshes;
    std::erase_if(m_clients, [&](Client& client) {
        return std::ranges::find(pciAddresses, client.pdev) != pciAddresses.end() && !readClient(client);
    });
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

void DrmClients::discover(bool everyProcess)
{
    const Dir proc = openDir(m_procDir);
    if (!proc) {
        return;
    }
    m_listedPids.clear();
    std::string path;
    while (const dirent* entry = ::readdir(proc.get())) {
        const auto pid = numberName(entry->d_name);
        if (!pid) {
            continue;
        }
        const auto known = m_searchesOfPid.find(*pid);
        const int searches = known == m_searchesOfPid.end() ? 0 : known->second;
        if (everyProcess || searches < kSearchesOfANewProcess) {
            scanProcess(*pid, path);
        }
        m_listedPids.emplace(*pid, std::min(searches + 1, kSearchesOfANewProcess));
    }
    // Forget processes that are gone, so that a reused pid is searched again.
    m_searchesOfPid.swap(m_listedPids);
}

void DrmClients::scanProcess(int pid, std::string& path)
{
    path = m_procDir;
    path += '/';
    path += std::to_string(pid);
    const std::size_t pidPathLength = path.size();
    path += "/fd";
    // Fails for other users' processes and for processes that have just exited: both are skipped.
    const Dir fds = openDir(path);
    if (!fds) {
        return;
    }
    const int dirFd = ::dirfd(fds.get());
    char target[64];
    while (const dirent* entry = ::readdir(fds.get())) {
        const auto fd = numberName(entry->d_name);
        if (!fd) {
            continue;
        }
        const ssize_t length = ::readlinkat(dirFd, entry->d_name, target, sizeof target);
        if (length <= 0 || !std::string_view(target, static_cast<std::size_t>(length)).starts_with("/dev/dri/")) {
            continue;
        }
        const bool known = std::ranges::any_of(m_clients, [&](const Client& c) { return c.pid == pid && c.fd == *fd; });
        if (known) {
            continue;
        }
        path.resize(pidPathLength);
        path += "/fdinfo/";
        path += entry->d_name;
        Client client{pid, *fd, {}, 0, Counter::nanoseconds, 0, 0, PolledFile(path)};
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
}

} // namespace corvane::platform
