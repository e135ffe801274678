// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/WidgetInput.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace corvane {
namespace {

// A widget that writes down what reaches it.
class Recorder : public QWidget
{
public:
    Recorder(QString name, QStringList& log, QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : QWidget(parent, flags), m_name(std::move(name)), m_log(log)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(200, 30);
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        m_log << QStringLiteral("%1 enter %2,%3").arg(m_name).arg(event->position().x()).arg(event->position().y());
    }
    void leaveEvent(QEvent* /*event*/) override { m_log << m_name + QStringLiteral(" leave"); }
    void mousePressEvent(QMouseEvent* event) override { note(QStringLiteral("press"), event); }
    void mouseReleaseEvent(QMouseEvent* event) override { note(QStringLiteral("release"), event); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Rows take Return, the window Esc, as a menu's do.
        if ((event->key() == Qt::Key_Return && !isWindow()) || (event->key() == Qt::Key_Escape && isWindow())) {
            m_log << QStringLiteral("%1 key %2").arg(m_name, QKeySequence(event->key()).toString());
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void note(const QString& what, QMouseEvent* event)
    {
        m_log << QStringLiteral("%1 %2 %3,%4").arg(m_name, what).arg(event->position().x()).arg(event->position().y());
    }

    QString m_name;
    QStringList& m_log;
};

// A menu-like popup, shown as the layer popup shows it (never mapped, and never Qt's active window): two rows
// below a scrolled area.
struct Fixture
{
    Fixture()
    {
        window = std::make_unique<Recorder>(QStringLiteral("window"), log, nullptr, Qt::Tool);
        window->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        scroll = new QScrollArea(window.get());
        scroll->setFocusPolicy(Qt::NoFocus);
        auto* tall = new QWidget;
        tall->setFixedSize(180, 1000);
        scroll->setWidget(tall);
        scroll->setFixedHeight(100);
        first = new Recorder(QStringLiteral("first"), log, window.get());
        second = new Recorder(QStringLiteral("second"), log, window.get());
        layout->addWidget(scroll);
        layout->addWidget(first);
        layout->addWidget(second);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(200, 160);
        window->show();
        layout->activate();
        log.clear();
    }

    // Where `widget`'s point is in the window.
    [[nodiscard]] QPointF at(const QWidget* widget, QPoint point) const { return widget->mapTo(window.get(), point); }

    QStringList log;
    std::unique_ptr<Recorder> window;
    QScrollArea* scroll = nullptr;
    Recorder* first = nullptr;
    Recorder* second = nullptr;
};

// evdev codes used below.
constexpr std::uint32_t esc = 1;
constexpr std::uint32_t tab = 15;
constexpr std::uint32_t enter = 28;
constexpr std::uint32_t leftShift = 42;
constexpr std::uint32_t down = 108;

TEST(WidgetInput, EvdevKeysAMenuAnswers)
{
    struct Case
    {
        std::uint32_t code;
        bool shift;
        int key;
        const char* text;
    };
    const Case cases[] = {
        {esc, false, Qt::Key_Escape, "\x1b"},
        {tab, false, Qt::Key_Tab, "\t"},
        {tab, true, Qt::Key_Backtab, ""},
        {enter, false, Qt::Key_Return, "\r"},
        {96, false, Qt::Key_Enter, "\r"},
        {57, false, Qt::Key_Space, " "},
        {103, false, Qt::Key_Up, ""},
        {down, false, Qt::Key_Down, ""},
        {105, false, Qt::Key_Left, ""},
        {106, false, Qt::Key_Right, ""},
        {102, false, Qt::Key_Home, ""},
        {107, false, Qt::Key_End, ""},
        {104, false, Qt::Key_PageUp, ""},
        {109, false, Qt::Key_PageDown, ""},
        {30, false, 0, ""} /* A: a letter */,
        {leftShift, false, 0, ""} /* a modifier alone */,
        {0, false, 0, ""},
        {0xffffffff, true, 0, ""},
    };
    for (const Case& c : cases) {
        const QtKey key = qtKeyFromEvdev(c.code, c.shift);
        EXPECT_EQ(key.key, c.key) << c.code;
        EXPECT_EQ(key.text, QString::fromLatin1(c.text)) << c.code;
    }
    EXPECT_EQ(modifierFromEvdev(leftShift), Qt::ShiftModifier);
    EXPECT_EQ(modifierFromEvdev(54), Qt::ShiftModifier);
    EXPECT_EQ(modifierFromEvdev(29), Qt::ControlModifier);
    EXPECT_EQ(modifierFromEvdev(100), Qt::AltModifier);
    EXPECT_EQ(modifierFromEvdev(125), Qt::MetaModifier);
    EXPECT_EQ(modifierFromEvdev(esc), Qt::NoModifier);
}

TEST(WidgetInput, ThePointerEntersAndLeavesTheWidgetsItCrosses)
{
    Fixture f;
    WidgetInput input(f.window.get());
    input.pointerMoved(f.at(f.first, {10, 5}));
    EXPECT_EQ(f.log, QStringList({"window enter 10,105", "first enter 10,5"}));
    EXPECT_TRUE(f.first->underMouse());
    EXPECT_EQ(input.widgetUnderPointer(), f.first);

    f.log.clear();
    input.pointerMoved(f.at(f.second, {20, 6}));
    EXPECT_EQ(f.log, QStringList({"first leave", "second enter 20,6"}));
    EXPECT_FALSE(f.first->underMouse());

    f.log.clear();
    input.pointerLeft();
    EXPECT_EQ(f.log, QStringList({"second leave", "window leave"}));
    EXPECT_EQ(input.widgetUnderPointer(), nullptr);
}

TEST(WidgetInput, APressKeepsThePointerUntilTheButtonIsUp)
{
    Fixture f;
    WidgetInput input(f.window.get());
    input.pointerMoved(f.at(f.first, {10, 5}));
    f.log.clear();
    input.button(Qt::LeftButton, true);
    // Dragged onto the second row: the first keeps it, and the second is entered only once the button is up.
    input.pointerMoved(f.at(f.second, {10, 5}));
    input.button(Qt::LeftButton, false);
    EXPECT_EQ(f.log, QStringList({"first press 10,5", "first release 10,35", "first leave", "second enter 10,5"}));
    // A click gives a row the focus, as Qt's own clicks do.
    EXPECT_EQ(f.window->focusWidget(), f.first);

    // A release without its press (pressed before the pointer came) goes nowhere.
    f.log.clear();
    input.button(Qt::RightButton, false);
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(u'|').toStdString();
}

TEST(WidgetInput, TheWheelScrollsWhatIsUnderThePointer)
{
    Fixture f;
    WidgetInput input(f.window.get());
    input.wheel({0, -120}); // nowhere yet
    EXPECT_EQ(f.scroll->verticalScrollBar()->value(), 0);
    input.pointerMoved({50, 50});
    input.wheel({0, -120});
    EXPECT_GT(f.scroll->verticalScrollBar()->value(), 0);
}

TEST(WidgetInput, KeysGoToTheFocusAndUpToTheWindow)
{
    Fixture f;
    WidgetInput input(f.window.get());
    ASSERT_FALSE(f.window->isActiveWindow());
    f.first->setFocus();
    input.key(enter, true);
    input.key(enter, false);
    input.key(tab, true); // Qt moves the focus on
    EXPECT_EQ(f.window->focusWidget(), f.second);
    input.key(leftShift, true);
    input.key(tab, true); // Backtab
    EXPECT_EQ(f.window->focusWidget(), f.first);
    input.key(leftShift, false);
    input.key(down, true); // ignored by the row: up to the window, which ignores it too
    input.key(30, true);   // a letter: not for a menu
    // Esc, ignored by the rows, goes up to the window.
    input.key(esc, true);
    EXPECT_EQ(f.log, QStringList({"first key Return", "window key Esc"}));

    // Modifiers held are dropped when the keyboard goes elsewhere.
    input.key(leftShift, true);
    input.keyboardLeft();
    f.first->setFocus();
    input.key(tab, true);
    EXPECT_EQ(f.window->focusWidget(), f.second) << "Tab, not Backtab";
}

TEST(WidgetInput, ARepaintOfAnUnmappedWindowReachesItAsAnUpdateRequest)
{
    // What the layer popup redraws on: Qt lays out and "shows" a window with WA_DontShowOnScreen, and an update
    // of any child still asks the window for a repaint.
    Fixture f;
    struct Counter : QObject
    {
        int requests = 0;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override
        {
            requests += event->type() == QEvent::UpdateRequest ? 1 : 0;
            return false;
        }
    } counter;
    f.window->installEventFilter(&counter);
    QApplication::processEvents();
    counter.requests = 0;
    f.second->update();
    QApplication::processEvents();
    EXPECT_GE(counter.requests, 1);
}

} // namespace
} // namespace corvane
