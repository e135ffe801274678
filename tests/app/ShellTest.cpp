#include "app/ReadingsReport.h"
#include "app/SignalHandler.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>

namespace corvane {
namespace {

void handleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

void setDisposition(int number, void (*handler)(int))
{
    struct sigaction action
    {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

TEST(SignalHandler, EndSignalsReachTheLoopAndIgnoredOnesStayIgnored)
{
    {
        SignalHandler handler;
        ASSERT_TRUE(handler.active());
        QSignalSpy ended(&handler, &SignalHandler::endRequested);
        // SIGHUP is what a closed terminal or a logout sends: an end like the others, not a crash.
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ::raise(number);
            handleEvents();
            ASSERT_EQ(ended.count(), 1) << number;
            EXPECT_EQ(ended.takeFirst().front().toInt(), number);
        }
    }

    // Started with SIGHUP ignored (nohup): it stays ignored, and the others are still handled.
    setDisposition(SIGHUP, SIG_IGN);
    {
        SignalHandler handler;
        QSignalSpy ended(&handler, &SignalHandler::endRequested);
        ::raise(SIGHUP);
        handleEvents();
        EXPECT_EQ(ended.count(), 0);
        struct sigaction now
        {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::raise(SIGTERM);
        handleEvents();
        EXPECT_EQ(ended.count(), 1);
    }
    setDisposition(SIGHUP, SIG_DFL);
}

TEST(ReadingsReport, CycleCounts)
{
    struct Case
    {
        const char* text;
        std::optional<int> cycles;
        const char* error;
    };
    const Case cases[] = {
        {"5", 5, ""},
        {" 12 ", 12, ""},
        {"2147483647", 2147483647, ""},
        {"0", std::nullopt, "at least 1"},
        {"-3", std::nullopt, "at least 1"},
        {"", std::nullopt, "at least 1"},
        {"5x", std::nullopt, "at least 1"},
        {"1.5", std::nullopt, "at least 1"},
        {"2147483648", std::nullopt, "too large"},
        {"99999999999", std::nullopt, "too large"},
        {"99999999999999999999999999", std::nullopt, "too large"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(parseCycleCount(c.text, error), c.cycles) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.text << ": " << error.toStdString();
    }
}

} // namespace
} // namespace corvane
