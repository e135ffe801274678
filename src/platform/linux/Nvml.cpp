// SPDX-License-Identifier: GPL-3.0-or-later
#include "Nvml.h"

#include <dlfcn.h>

namespace corvane::platform {

namespace {

template <typename Function> bool resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

} // namespace

Nvml::Nvml(std::string library) : m_library(std::move(library)) {}

Nvml::~Nvml()
{
    unload();
}

bool Nvml::ensureLoaded()
{
    if (m_state != State::notLoaded) {
        return m_state == State::ready;
    }
    m_state = State::unavailable;
    m_handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        return false;
    }
    // The _v2 entry points are the current ones; the unversioned names are kept by NVIDIA only for old programs.
    const bool complete = resolve(m_handle, "nvmlInit_v2", m_init) && resolve(m_handle, "nvmlShutdown", m_shutdown) &&
                          resolve(m_handle, "nvmlDeviceGetHandleByPciBusId_v2", m_handleByPciBusId) &&
                          resolve(m_handle, "nvmlDeviceGetUtilizationRates", m_utilizationRates);
    if (!complete || m_init() != 0) {
        unload();
        return false;
    }
    m_state = State::ready;
    return true;
}

void Nvml::unload()
{
    if (m_state == State::ready && m_shutdown) {
        m_shutdown();
    }
    if (m_handle) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
    m_devices.clear();
}

std::optional<std::int64_t> Nvml::utilization(const std::string& pciAddress)
{
    if (!ensureLoaded()) {
        return std::nullopt;
    }
    auto found = m_devices.find(pciAddress);
    if (found == m_devices.end()) {
        Device device = nullptr;
        if (m_handleByPciBusId(pciAddress.c_str(), &device) != 0 || !device) {
            return std::nullopt;
        }
        found = m_devices.emplace(pciAddress, device).first;
    }
    Utilization rates{};
    if (m_utilizationRates(found->second, &rates) != 0) {
        // The handle may belong to a GPU that went away; look it up afresh next time.
        m_devices.erase(found);
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rates.gpu);
}

} // namespace corvane::platform
