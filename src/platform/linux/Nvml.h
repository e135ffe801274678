// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace corvane::platform {

// NVIDIA's management library, loaded at run time so that the program needs no NVIDIA software to build or run.
// It is loaded and initialised on the first query (only ever made for an awake NVIDIA GPU) and shut down when
// this object goes. A library that is missing, incomplete or fails to start is not tried again.
class Nvml
{
public:
    static constexpr const char* kLibraryName = "libnvidia-ml.so.1";

    explicit Nvml(std::string library = kLibraryName);
    ~Nvml();
    Nvml(const Nvml&) = delete;
    Nvml& operator=(const Nvml&) = delete;

    // The GPU's overall utilisation in whole percent, for the GPU at a PCI address such as "0000:01:00.0".
    // Absent when the library or the device can't tell.
    std::optional<std::int64_t> utilization(const std::string& pciAddress);

private:
    bool ensureLoaded();
    void unload();

    using Device = void*;
    struct Utilization
    {
        unsigned int gpu;
        unsigned int memory;
    };
    using Status = int; // nvmlReturn_t; 0 is success

    std::string m_library;
    enum class State
    {
        notLoaded,
        ready,
        unavailable,
    } m_state = State::notLoaded;
    void* m_handle = nullptr;
    Status (*m_init)() = nullptr;
    Status (*m_shutdown)() = nullptr;
    Status (*m_handleByPciBusId)(const char*, Device*) = nullptr;
    Status (*m_utilizationRates)(Device, Utilization*) = nullptr;
    std::unordered_map<std::string, Device> m_devices;
};

} // namespace corvane::platform
