// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct MenuBarContent;

// What bars and panel plugins that run a command show of the label: the same texts as the item, in the
// interface language and the number locale of the content.
struct LabelFields
{
    QString text;        // the item's text line (statusLabelText)
    QString toolTip;     // the whole label (statusLabelToolTip)
    int percentage = 0;  // the highest of memory in use, CPU and GPU load, 0–100
    QStringList classes; // the thermal level, then which loads are high (see labelFields)
    bool operator==(const LabelFields&) const = default;
};

// A load at or above this fraction adds its class ("memory-high", "cpu-high", "gpu-high").
constexpr double kHighLoad = 0.9;

// The fields of `content`. Classes: first the thermal level, "nominal", "fair", "serious" or "critical", or
// "unknown" without a sensor or for a state outside those; then "memory-high", "cpu-high" and "gpu-high" for each load
// at or above kHighLoad.
LabelFields labelFields(const MenuBarContent& content);

// The forms a label is printed or stored in.
enum class LabelFormat
{
    text,   // the text line
    json,   // {"text", "tooltip", "percentage", "class": [...]}
    waybar, // the same keys, text and tooltip as Pango markup, for waybar's custom module (return-type json)
    i3bar,  // one status line of the i3bar protocol: [{"full_text", "name", "color"?}], (after i3barHeader)
    genmon, // xfce4-genmon-plugin's tags: <txt>, <tool>, <txtclick>
};

// The format named `name` ("text", "json"...), if any.
std::optional<LabelFormat> labelFormatNamed(const QString& name);

// One line of `format`, UTF-8, without its newline: no line break of the texts gets through. `clickCommand`
// (genmon only) is what a click on the text runs, already quoted for genmon (genmonClickCommand); none if empty.
QByteArray labelLine(LabelFormat format, const LabelFields& fields, const QString& clickCommand = {});

// What the i3bar protocol wants before the first status line: its header and the opening of the endless array.
QByteArray i3barHeader();

// A command for genmon's <txtclick> that runs `program` with no arguments: quoted for the shell-like parser
// genmon hands it to, so that no character of the path is taken as syntax. Empty (no click) for a path genmon
// would cut or misread: not absolute, or holding '<', '>', '&' (genmon takes the text between the tags as it
// is, without decoding entities) or a control character.
QString genmonClickCommand(const QString& program);

// `text` with &, <, >, " and ' as entities (XML and Pango markup).
QString xmlEscaped(const QString& text);
// `text` as a JSON string, quotes included; characters outside ASCII as they are (UTF-8 once encoded).
QString jsonQuoted(const QString& text);

} // namespace corvane
