// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// The whole program: parses the command line, builds the monitor and runs the event loop.
int runApplication(int argc, char** argv);

} // namespace corvane
