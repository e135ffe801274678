// SPDX-License-Identifier: GPL-3.0-or-later
#include "Observation.h"

#include <algorithm>
#include <memory>

namespace corvane {

namespace {
// Observation is a main-thread affair; thread_local keeps a stray reader on another thread from
// recording into the main thread's scope.
thread_local ObservationScope* t_currentScope = nullptr;
} // namespace

void ObservableObject::access(int property) const
{
    // Outside any scope a read records nothing and costs only this thread-local check.
    if (t_currentScope != nullptr) {
        t_currentScope->record(this, property);
    }
}

// The new scope becomes current and remembers the one it hides, so scopes form a stack. They must
// end in the reverse order of their creation, as stack objects do.
ObservationScope::ObservationScope() : m_outer(t_currentScope)
{
    t_currentScope = this;
}

ObservationScope::~ObservationScope()
{
    t_currentScope = m_outer;
}

void ObservationScope::record(const ObservableObject* object, int property)
{
    const TrackedProperty tracked{object, property};
    // Each pair is kept once, in the order of its first read, however often it is read.
    if (std::find(m_accessed.begin(), m_accessed.end(), tracked) == m_accessed.end()) {
        m_accessed.push_back(tracked);
    }
}

void onFirstChange(const std::vector<TrackedProperty>& properties, QObject* context, std::function<void()> onChange)
{
    // With nothing read or no context, no connection is made and onChange is never called.
    if (properties.empty() || context == nullptr) {
        return;
    }
    struct Armed
    {
        std::vector<TrackedProperty> properties;
        std::vector<QMetaObject::Connection> connections;
        std::function<void()> onChange;
        bool fired = false;
    };
    // Every connection's lambda shares this state, so the first matching change on any object
    // disarms them all.
    auto armed = std::make_shared<Armed>();
    armed->properties = properties;
    armed->onChange = std::move(onChange);

    // There is one connection per distinct object. For example, three tracked properties of one
    // monitor share one connection, and the lambda filters by property key.
    std::vector<const ObservableObject*> objects;
    for (const auto& tracked : properties) {
        if (std::find(objects.begin(), objects.end(), tracked.object) == objects.end()) {
            objects.push_back(tracked.object);
        }
    }
    for (const ObservableObject* object : objects) {
        armed->connections.push_back(
            QObject::connect(object, &ObservableObject::willChange, context, [armed, object](int property) {
                // Changes to untracked properties of the same object are ignored. After the first
                // hit, `fired` blocks any further call.
                if (armed->fired || std::find(armed->properties.begin(), armed->properties.end(),
                                              TrackedProperty{object, property}) == armed->properties.end()) {
                    return;
                }
                armed->fired = true;
                for (const auto& connection : armed->connections) {
                    QObject::disconnect(connection);
                }
                // Keep the callback alive past the disconnects, which may release the lambda holding `armed`.
                const auto callback = std::move(armed->onChange);
                // This runs from inside willChange, so the property still holds its old value.
                callback();
            }));
    }
}

} // namespace corvane
