// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTest>
#include <functional>

namespace corvane::test {

// Runs the event loop until the condition holds, for what travels through a bus daemon (objects of the test's own
// thread, such as the panel item, answer only while the loop runs: calls to them block with the GUI). An answer
// takes milliseconds, but the sanitizer build on a loaded machine can take seconds: the limit is far beyond that,
// and costs nothing while the condition comes true in time.
inline bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 30'000);
}

} // namespace corvane::test
