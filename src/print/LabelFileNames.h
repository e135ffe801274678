// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane::labelfile {

// The label's files in the private runtime folder, for panel plugins that run a command at every period
// (`corvane --print` copies one to its output): the text line, genmon's tags and the JSON form.
inline constexpr const char* text = "label.txt";
inline constexpr const char* genmon = "label.genmon";
inline constexpr const char* json = "label.json";
// Locked (flock, exclusive) by the instance that writes the files for as long as it runs: files whose lock
// no one holds are what a killed instance left behind.
inline constexpr const char* lock = "label.lock";

} // namespace corvane::labelfile
