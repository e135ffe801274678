// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// Raw values as the thermal source reports them. Values outside 0..3 are kept as they come.
enum class ThermalState : int
{
    nominal = 0,
    fair = 1,
    serious = 2,
    critical = 3,
};

} // namespace corvane
