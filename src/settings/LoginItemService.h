// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

namespace corvane {

// Whether the program starts when the user logs in.
enum class LoginItemStatus
{
    notRegistered,    // it doesn't (or the entry is there but hidden or disabled)
    enabled,          // it does
    requiresApproval, // the system waits for the user to allow it
    notFound,         // the program itself can't be found, so nothing can start it
};

// Starting the program at login. Failures are reported by the status read afterwards, not otherwise.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;
    [[nodiscard]] virtual LoginItemStatus status() const = 0;
    // Each returns whether it succeeded (for a service that answers later: whether the request went out).
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;

    // Called when the status changes after a call has returned: a service that asks the user answers later.
    // One observer; an empty function removes it.
    void setStatusObserver(std::function<void()> observer) { m_observer = std::move(observer); }

protected:
    void statusChanged() const
    {
        if (m_observer) {
            m_observer();
        }
    }

private:
    std::function<void()> m_observer;
};

} // namespace corvane
