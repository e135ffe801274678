// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CoarseTimer.h"
#include "platform/PreciseTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <type_traits>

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

template <typename Timer> class QtTimerTest : public testing::Test
{
protected:
    int m_argc = 1;
    char m_name[8] = "test";
    char* m_argv[1] = {m_name};
    QCoreApplication m_app{m_argc, m_argv};
};

using Kinds = testing::Types<CoarseTimer, PreciseTimer>;
TYPED_TEST_SUITE(QtTimerTest, Kinds);

TYPED_TEST(QtTimerTest, RunsTheCallbackOnceAndCanBeRearmedFromIt)
{
    TypeParam timer;
    int calls = 0;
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

TYPED_TEST(QtTimerTest, StopAndRestartDropThePendingCallback)
{
    TypeParam timer;
    int first = 0;
    int second = 0;
    timer.start(0ms, [&] { ++first; });
    timer.stop();
    drainEvents();
    EXPECT_EQ(first, 0);

    timer.start(0ms, [&] { ++first; });
    timer.start(0ms, [&] { ++second; });
    drainEvents();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TYPED_TEST(QtTimerTest, IsOfItsKind)
{
    // Qt lets a coarse timer fire up to 5 % early (0.965 s for 1 s); the precise kind never fires early.
    const Qt::TimerType expected = std::is_same_v<TypeParam, PreciseTimer> ? Qt::PreciseTimer : Qt::CoarseTimer;
    EXPECT_EQ(TypeParam().timerType(), expected);
}

// One short real wait: the precise kind does not fire before its delay.
TEST(PreciseTimer, FiresNoSoonerThanItsDelay)
{
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app(argc, argv);
    PreciseTimer timer;
    QEventLoop loop;
    QTimer::singleShot(5s, &loop, &QEventLoop::quit); // a safety net only
    QElapsedTimer elapsed;
    qint64 firedAfter = -1;
    elapsed.start();
    timer.start(50ms, [&] {
        firedAfter = elapsed.nsecsElapsed();
        loop.quit();
    });
    loop.exec();
    ASSERT_GE(firedAfter, 0) << "fired at all";
    EXPECT_GE(firedAfter, 50'000'000);
}

} // namespace
} // namespace corvane::platform
