// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrmClients.h"
#include "FileBuffer.h"
#include "Nvml.h"
#include "model/GPUBreakdown.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// GPU load from the GPUs under <root>/sys/class/drm: amdgpu's busy figure, NVIDIA's through NVML, and the
// render engine's share of time from the clients' DRM fdinfo (Intel's only figure). A GPU that is runtime-
// suspended reports nothing and none of its files is touched, so that it is left asleep.
class GpuProbe
{
public:
    explicit GpuProbe(const std::string& root = "/", std::string nvmlLibrary = Nvml::kLibraryName);

    // `now` is monotonic time, for the render engine's share of the interval since the last reading.
    GPUBreakdown read(std::chrono::nanoseconds now);

    // Every this many reads the GPUs are listed again (about 10 s): eGPUs come and go, drivers reload.
    static constexpr int kReadsPerCardScan = 15;

    // What the GPUs are and what each gives, in words, for `corvane --diagnose` (lists them afresh; not for
    // the sample cycle).
    struct CardDescription
    {
        std::string name;       // card0
        std::string driver;     // as the kernel names it
        std::string pciAddress; // may be empty
        bool asleep = false;
        std::string figure; // which figure it gives and from where, or why none
    };
    std::vector<CardDescription> describe();

private:
    enum class Driver
    {
        amdgpu,
        intel,
        nvidia,
    };

    struct ClientCounter
    {
        std::uint64_t id = 0;
        DrmClients::Counter counter = DrmClients::Counter::nanoseconds;
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
        std::uint64_t capacity = 1;
    };

    struct Card
    {
        Driver driver = Driver::amdgpu;
        std::string pciAddress;
        std::optional<PolledFile> runtimeStatus; // absent when the device has no runtime power management
        std::optional<PolledFile> busyPercent;   // amdgpu
        // The render engine's counters per client at the last reading, sorted by client id.
        std::vector<ClientCounter> lastClients;
        std::optional<std::chrono::nanoseconds> lastReading;
        std::string name;
    };
    // A card seen without load figures: its name and driver.
    struct Skipped
    {
        std::string name;
        std::string driver;
        std::string pciAddress;
    };

    void discoverCards();
    std::optional<std::int64_t> rendererPercent(Card& card, std::chrono::nanoseconds now);

    std::string m_root;
    std::vector<Card> m_cards;
    std::vector<Skipped> m_skipped;
    int m_readsUntilCardScan = 0;
    DrmClients m_clients;
    Nvml m_nvml;
    FileBuffer m_buffer;
    std::vector<AcceleratorReport> m_reports;
    std::vector<ClientCounter> m_current;
    std::vector<Card*> m_awake;
    std::vector<std::string_view> m_awakeRenderDevices;
};

} // namespace corvane::platform
