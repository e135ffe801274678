// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for NVIDIA's libnvidia-ml.so.1, built only for the tests. It reports one GPU at whatever PCI
// address is asked for. The environment steers it, read afresh on every call:
//   FAKE_NVML_GPU    utilisation in percent (55 when unset)
//   FAKE_NVML_FAIL   "init", "handle" or "utilization": that call fails
// Built a second time without nvmlDeviceGetUtilizationRates (FAKE_NVML_INCOMPLETE), like a library too old
// or too broken to use.

#include <cstdlib>
#include <cstring>

namespace {

int g_calls = 0;
int g_initialised = 0;
char g_device = 0;

bool failing(const char* call)
{
    const char* fail = std::getenv("FAKE_NVML_FAIL");
    return fail && std::strcmp(fail, call) == 0;
}

} // namespace

extern "C" {

struct FakeUtilization
{
    unsigned int gpu;
    unsigned int memory;
};

int nvmlInit_v2()
{
    ++g_calls;
    if (failing("init")) {
        return 999; // NVML_ERROR_UNKNOWN
    }
    ++g_initialised;
    return 0;
}

int nvmlShutdown()
{
    ++g_calls;
    --g_initialised;
    return 0;
}

int nvmlDeviceGetHandleByPciBusId_v2(const char* pciBusId, void** device)
{
    ++g_calls;
    if (g_initialised <= 0 || !pciBusId || failing("handle")) {
        return 6; // NVML_ERROR_NOT_FOUND
    }
    *device = &g_device;
    return 0;
}

#ifndef FAKE_NVML_INCOMPLETE
int nvmlDeviceGetUtilizationRates(void* device, FakeUtilization* rates)
{
    ++g_calls;
    if (device != &g_device || failing("utilization")) {
        return 15; // NVML_ERROR_GPU_IS_LOST
    }
    const char* gpu = std::getenv("FAKE_NVML_GPU");
    rates->gpu = gpu ? static_cast<unsigned int>(std::atoi(gpu)) : 55;
    rates->memory = 10;
    return 0;
}
#endif

// For the tests' eyes only: how often the library was called, and whether it is initialised now.
int fakeNvmlCalls()
{
    return g_calls;
}

int fakeNvmlInitialised()
{
    return g_initialised;
}
}
