/*
 * Tests CoarseTimer, a one-shot timer driven by the Qt event loop. The fixture builds a
 * QCoreApplication for each test, and each test arms the timer with zero delay, then drains the
 * loop so any pending callback runs.
 */
#include "platform/CoarseTimer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until everything posted so far, including zero-delay timers, has run.
void drainEvents()
{
    QEventLoop loop;
    QTimer::singleShot(0ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class CoarseTimerTest : public testing::Test
{
protected:
    int m_argc = 1;
    char m_name[8] = "test";
    char* m_argv[1] = {m_name};
    // The application must exist before any timer or event loop in the test body; members
    // initialise in declaration order, so m_argc and m_argv are ready before it.
    QCoreApplication m_app{m_argc, m_argv};
};

TEST_F(CoarseTimerTest, RunsTheCallbackOnceAndCanBeRearmedFromIt)
{
    CoarseTimer timer;
    int calls = 0;
    // The callback rearms the timer from inside its own run until the third call, and the five
    // drains give spare passes, so a fourth call would show.
    std::function<void()> callback = [&] {
        if (++calls < 3) {
            timer.start(0ms, callback);
        }
    };
    timer.start(0ms, callback);
    for (int i = 0; i < 5; ++i) {
        drainEvents();
    }
    EXPECT_EQ(calls, 3);
}

TEST_F(CoarseTimerTest, StopAndRestartDropThePendingCallback)
{
    CoarseTimer timer;
    int first = 0;
    int second = 0;
    timer.start(0ms, [&] { ++first; });
    timer.stop();
    drainEvents();
    EXPECT_EQ(first, 0);

    timer.start(0ms, [&] { ++first; });
    // Starting a second time replaces the pending callback instead of adding one, so only second
    // counts.
    timer.start(0ms, [&] { ++second; });
    drainEvents();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace corvane::platform
