// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// corvane --print [text|genmon|json]: copies the running instance's label file to the output, as cheaply as
// cat would. Panel plugins run it at every period, so it runs before Qt starts and uses plain system calls.

// Exit statuses beside 0.
constexpr int kPrintUsage = 2;      // a bad command line
constexpr int kPrintNoInstance = 3; // no running instance's file to print, or no private runtime folder

// How long --print waits for a running instance to write its files, which it keeps only while someone reads them:
// an answer from its event loop, milliseconds as a rule, seconds only when it is stuck.
constexpr int kPrintWaitMs = 2000;

// Whether the command line asks for --print, in any form (--print, --print FORMAT, --print=FORMAT, with other
// words or not): runPrint then has the whole say.
bool asksToPrint(int argc, char** argv);

// The whole of --print: the command line checked, the file of $XDG_RUNTIME_DIR/corvane printed on standard
// output, or one line on standard error. Gives the exit status.
int runPrint(int argc, char** argv);

// The file of `format` ("text", "genmon", "json") in `runtimeDir`/corvane, copied to `out`, or one line to
// `err`: 0, kPrintUsage for an unknown format, kPrintNoInstance when the folder is missing, not a private folder
// of this user, or holds no file of a running instance (none, or one whose writer's lock no one holds), 1 when
// the output can't be written. A running instance's file that isn't there (it has no reader yet) is waited for
// up to `waitMs`: opening the lock, as this does first, asks the instance for its files.
int printLabelFile(const char* runtimeDir, const char* format, int out, int err, int waitMs = kPrintWaitMs);

} // namespace corvane
