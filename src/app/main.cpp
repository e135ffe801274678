// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintLabel.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The program's library: beside the executable in a build tree, in lib/corvane/ beside bin/ once installed.
void* loadProgram()
{
    // Plain C strings: the executable links nothing it doesn't need (not even libstdc++), for --print's sake.
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 64);
    char* slash = length > 0 ? std::strrchr(path.data(), '/') : nullptr;
    if (slash == nullptr) {
        return nullptr;
    }
    for (const char* relative : {"libcorvane.so", "../lib/corvane/libcorvane.so"}) {
        std::memcpy(slash + 1, relative, std::strlen(relative) + 1);
        if (void* program = ::dlopen(path.data(), RTLD_NOW | RTLD_LOCAL)) {
            return program;
        }
    }
    return nullptr;
}

} // namespace

// The program itself is a shared library, loaded only after --print has had its say: panel plugins run
// `corvane --print` every second, and it then loads nothing of Qt.
int main(int argc, char* argv[])
{
    if (corvane::asksToPrint(argc, argv)) {
        return corvane::runPrint(argc, argv);
    }
    void* program = loadProgram();
    using Run = int (*)(int, char**);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's way of giving a function
    auto* run = program ? reinterpret_cast<Run>(::dlsym(program, "corvane_run")) : nullptr;
    if (run == nullptr) {
        std::fprintf(stderr, "corvane: the program's library can't be loaded: %s\n", ::dlerror());
        return 1;
    }
    return run(argc, argv);
}
