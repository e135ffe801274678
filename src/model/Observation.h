// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

namespace corvane {

// A QObject whose property reads can be recorded and whose changes are announced before and after the store.
// Property keys are small integers defined by the subclass.
class ObservableObject : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void willChange(int property);
    void didChange(int property);

protected:
    // Every property accessor calls this first, so that an active tracking scope learns what was read.
    void access(int property) const;

    // Change-only publication: equal values are stored silently, others inside a willChange/didChange pair.
    template <class T> void publish(T& field, T value, int property)
    {
        if (field == value) {
            field = std::move(value);
            return;
        }
        emit willChange(property);
        field = std::move(value);
        emit didChange(property);
    }

    // Stores and always notifies.
    template <class T> void publishAlways(T& field, T value, int property)
    {
        emit willChange(property);
        field = std::move(value);
        emit didChange(property);
    }
};

struct TrackedProperty
{
    const ObservableObject* object = nullptr;
    int property = 0;

    bool operator==(const TrackedProperty&) const = default;
};

// While alive, records every property read on the main thread. Scopes nest: the innermost one records.
class ObservationScope
{
public:
    ObservationScope();
    ~ObservationScope();
    ObservationScope(const ObservationScope&) = delete;
    ObservationScope& operator=(const ObservationScope&) = delete;

    [[nodiscard]] const std::vector<TrackedProperty>& accessed() const { return m_accessed; }

private:
    friend class ObservableObject;
    void record(const ObservableObject* object, int property);

    std::vector<TrackedProperty> m_accessed;
    ObservationScope* m_outer;
};

// Calls onChange once, just before the first change of any of the given properties, then forgets them all.
// Nothing is called once `context` is destroyed.
void onFirstChange(const std::vector<TrackedProperty>& properties, QObject* context, std::function<void()> onChange);

// Runs apply() while recording what it reads, arms onFirstChange for those reads and returns them.
template <class Apply>
std::vector<TrackedProperty> withObservationTracking(Apply&& apply, QObject* context, std::function<void()> onChange)
{
    std::vector<TrackedProperty> accessed;
    {
        ObservationScope scope;
        std::forward<Apply>(apply)();
        accessed = scope.accessed();
    }
    onFirstChange(accessed, context, std::move(onChange));
    return accessed;
}

} // namespace corvane
