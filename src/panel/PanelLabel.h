// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelRendering.h"

#include <QImage>
#include <QString>
#include <vector>

namespace corvane {

// What the item shows.
struct PanelLabel
{
    PanelRendering rendering = PanelRendering::meter;
    // image: the label at 1× and the screen's scale, largest last; text and meter: the meter icon at every
    // size a panel may ask for, largest last.
    std::vector<QImage> images;
    QString text;    // text: the label as one line
    QString guide;   // text: the widest the line can be
    QString toolTip; // the whole label, on every panel
};

} // namespace corvane
