// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Formatting.h"
#include "TabularText.h"
#include "settings/Locale.h"
#include "settings/Preferences.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <unicode/locid.h>

namespace corvane {

class MemoryMonitor;

// Thin space, slash, thin space: between memory in use and installed memory.
inline const QString usedSeparator = QStringLiteral("\u2009/\u2009");

// One group of the label, as shown: its caption, the text whose room its value slot keeps, and the value.
struct LabelGroupText
{
    QString caption;     // "使用中" in the interface language
    QString placeholder; // never shown; the slot is at least as wide
    QString value;
};

// The four readings as fractions, for the square meter.
struct MeterLevels
{
    double memory = 0; // in use of installed
    double cpu = 0;
    std::optional<double> gpu;  // absent without a GPU reading
    std::optional<int> thermal; // 0 nominal … 3 critical; -1 for a state outside the four; absent without sensors

    bool operator==(const MeterLevels&) const = default;
};

// The label's content, built once per change from the monitor: the design's fields, then the same texts
// localized and ready to show, and the readings for the meter. Every rendering (image, text, meter, tooltip)
// draws from this value alone.
struct MenuBarContent
{
    QString used;        // "12.3GB / 16GB"
    QString usedWidest;  // "88.8GB / 16GB": the least room the memory figure takes
    QString cpu;         // "37%"
    QString gpu;         // "5%", or "–" without a GPU reading
    QString loadWidest;  // "100%": the widest a load figure gets
    QString thermal;     // catalog key of the thermal word, or "–" without sensors
    QString temperature; // the hottest sensor's, "47°C"; empty while none is read. Not on the label itself
    QString sensor;      // which sensor that is, "coretemp Package id 0"
    MenuBarSize size = MenuBarSize::medium;

    Locale locale;                        // the interface language of the texts below
    std::array<LabelGroupText, 4> groups; // memory, CPU, GPU, thermal
    MeterLevels meter;
};

// Reads stats, cpuUsage, gpuUsage, thermalState and hottestSensor of the monitor, and nothing else. Texts are looked up
// in the catalog for `locale`; numbers are written in `numbers`.
MenuBarContent makeMenuBarContent(const MemoryMonitor& monitor, MenuBarSize size, const Locale& locale = {},
                                  const icu::Locale& numbers = systemNumberLocale());

// To the nearest half point, halves away from zero.
double halfPointRound(double value);

// Font size and spacings of one label size, in logical pixels.
struct LabelMetrics
{
    double fontSize;
    double groupSpacing;   // between the four groups
    double usedSpacing;    // "使用中" to its value
    double loadSpacing;    // "CPU" / "GPU" to their values
    double thermalSpacing; // "温度" to its value
    double height;
};
LabelMetrics labelMetrics(MenuBarSize size);

// Device pixels per logical pixel for the label: the primary screen's ratio, or 2 without a screen.
double screenScale();

struct LabelStyle
{
    // Device pixels per logical pixel; the primary screen's ratio when absent, 2 without a screen.
    std::optional<double> scale;
    // The one colour of the label: an alpha mask in this colour. Black is the "template" form that the
    // panel item tints to suit the panel.
    QColor color = Qt::black;
    // The system UI font when absent; its size is set from the label size.
    std::optional<QFont> font;
    // Where the panel's colours are unknown: a ring of this colour around every glyph, about one device pixel
    // wide, so that the label reads on a light bar and on a dark one. The image keeps its size.
    std::optional<QColor> outline;
};

// How wide the outline is, in device pixels, at a scale: one pixel up to 2×, about half a logical pixel above.
int outlineWidth(double scale);

// The label's font: the given one or the system UI font, suited to the locale's script, at the size's font size.
QFont labelFont(MenuBarSize size, const Locale& locale = {}, const std::optional<QFont>& base = std::nullopt);

// The label's natural width in logical pixels: four groups of a caption, a spacing and a value slot.
double statusLabelWidth(const MenuBarContent& content, const QFont& font);

// The label as an image with a transparent background: its natural size in logical pixels, at the style's
// scale.
QImage renderStatusImage(const MenuBarContent& content, const LabelStyle& style = {});
// The same, from the monitor's current readings: texts in `locale`, numbers in the user's regional format.
QImage renderStatusImage(const MemoryMonitor& monitor, const Locale& locale, MenuBarSize size,
                         const LabelStyle& style = {});

// Renders the label again and again, as the panel item does, remembering the widths of the texts it measured:
// the label's words and recent figures are measured once, not twice at every redraw. The same images as
// renderStatusImage.
class StatusLabelRenderer
{
public:
    QImage render(const MenuBarContent& content, const LabelStyle& style = {});

private:
    std::optional<TabularText> m_text; // for the last font used
};

// The label as one line of text, for panels that draw an item's text beside its icon.
struct StatusLabelText
{
    QString label; // each value padded with FIGURE SPACEs to its placeholder's length, so its width holds
    QString guide; // the widest the label can be: every slot at its widest value
    bool operator==(const StatusLabelText&) const = default;
};
StatusLabelText statusLabelText(const MenuBarContent& content);

// The whole label, for the item's tooltip, with the hottest sensor after the thermal word:
// "In use 12.3GB / 16GB · CPU 37% · GPU 5% · Temperature Normal 47°C (coretemp Package id 0)".
QString statusLabelToolTip(const MenuBarContent& content);

// The hottest sensor's temperature and name, as the tooltip gives them after the thermal word: "47°C (acpitz)";
// empty while no temperature is read.
QString hottestSensorText(const QString& temperature, const QString& sensor);

} // namespace corvane
