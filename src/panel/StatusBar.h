// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StatusItem.h"

#include <memory>

namespace corvane {

// Creates status items; "removing" one is destroying it.
class StatusBar
{
public:
    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
};

} // namespace corvane
