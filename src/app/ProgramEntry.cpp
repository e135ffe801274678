// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

// The one symbol the shared library exports: what the executable calls once it has loaded it.
extern "C" __attribute__((visibility("default"))) int corvane_run(int argc, char** argv)
{
    return corvane::runApplication(argc, argv);
}
