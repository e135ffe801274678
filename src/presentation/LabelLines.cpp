// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelLines.h"

#include "StatusImage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

namespace {

// One line per label: a line break inside a text would start another record for the reader.
QString oneLine(QString text)
{
    // Each break character becomes one space, so "\r\n" gives two and the length never changes.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar(QChar::LineSeparator) || c == QChar(QChar::ParagraphSeparator)) {
            c = u' ';
        }
    }
    return text;
}

// Pango markup refuses control characters other than tab and line breaks; a label never has one, and a stray
// one must not blank the whole text.
QString withoutControls(QString text)
{
    for (QChar& c : text) {
        // Tab and newline stay: the waybar tooltip skips oneLine and keeps its lines, which
        // jsonQuoted then writes as \n.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n') {
            c = u' ';
        }
    }
    return text;
}

QString thermalClass(int level)
{
    static const std::array<const char*, 4> names{"nominal", "fair", "serious", "critical"};
    // Levels 0 to 3 take their names; any other level gives "unknown".
    return level >= 0 && level < 4 ? QLatin1String(names[static_cast<std::size_t>(level)]) : QStringLiteral("unknown");
}

QString jsonArray(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items) {
        quoted << jsonQuoted(item);
    }
    // An empty list gives [].
    return u'[' + quoted.join(u',') + u']';
}

// waybar and the plain JSON form share their keys; waybar reads text and tooltip as Pango markup.
QString jsonObject(const LabelFields& fields, bool markup)
{
    // Entities are added only for waybar; the plain JSON form keeps the raw text, and jsonQuoted
    // quotes both forms.
    const auto text = [markup](const QString& value) { return markup ? xmlEscaped(withoutControls(value)) : value; };
    // All four values go in through one arg call, so a "%2" inside a label is not replaced in
    // turn.
    return QStringLiteral(R"({"text":%1,"tooltip":%2,"percentage":%3,"class":%4})")
        .arg(jsonQuoted(text(oneLine(fields.text))), jsonQuoted(text(fields.toolTip)),
             QString::number(fields.percentage), jsonArray(fields.classes));
}

QString i3barBlock(const LabelFields& fields)
{
    // No markup key is written, so the text is only JSON-quoted, not escaped as XML.
    QString block = QStringLiteral(R"({"full_text":%1,"name":"corvane")").arg(jsonQuoted(oneLine(fields.text)));
    // The bar's own colour, except when the machine runs hot.
    if (fields.classes.contains(QLatin1String("critical"))) {
        block += QStringLiteral(R"(,"color":"#ff5555","urgent":true)");
    } else if (fields.classes.contains(QLatin1String("serious"))) {
        block += QStringLiteral(R"(,"color":"#ffaa00")");
    }
    // One block in an array, then a comma: each line continues the array that i3barHeader opens.
    return u'[' + block + QStringLiteral("}],");
}

QString genmonTags(const LabelFields& fields, const QString& clickCommand)
{
    // Unlike waybar's, the tooltip is flattened to one line here too.
    QString tags = QStringLiteral("<txt>") + xmlEscaped(withoutControls(oneLine(fields.text))) +
                   QStringLiteral("</txt><tool>") + xmlEscaped(withoutControls(oneLine(fields.toolTip))) +
                   QStringLiteral("</tool>");
    if (!clickCommand.isEmpty()) {
        // Inserted as it is: genmonClickCommand has already refused the characters that would end
        // or break the tags.
        tags += QStringLiteral("<txtclick>") + clickCommand + QStringLiteral("</txtclick>");
    }
    return tags;
}

} // namespace

LabelFields labelFields(const MenuBarContent& content)
{
    LabelFields fields;
    fields.text = statusLabelText(content).label;
    fields.toolTip = statusLabelToolTip(content);
    const MeterLevels& levels = content.meter;
    // A missing GPU load counts as 0.
    const double highest = std::max({levels.memory, levels.cpu, levels.gpu.value_or(0.0)});
    // Clamped before rounding: 0.374 gives 37, 1.2 gives 100, and NaN or infinity gives 0.
    fields.percentage = std::isfinite(highest) ? static_cast<int>(std::lround(std::clamp(highest, 0.0, 1.0) * 100)) : 0;
    // The thermal class always comes first, so the list is never empty.
    fields.classes << thermalClass(levels.thermal);
    // A load of exactly kHighLoad counts: 0.9 adds its class.
    if (levels.memory >= kHighLoad) {
        fields.classes << QStringLiteral("memory-high");
    }
    if (levels.cpu >= kHighLoad) {
        fields.classes << QStringLiteral("cpu-high");
    }
    if (levels.gpu.value_or(0.0) >= kHighLoad) {
        fields.classes << QStringLiteral("gpu-high");
    }
    return fields;
}

std::optional<LabelFormat> labelFormatNamed(const QString& name)
{
    static const std::array<std::pair<const char*, LabelFormat>, 5> names{{
        {"text", LabelFormat::text},
        {"json", LabelFormat::json},
        {"waybar", LabelFormat::waybar},
        {"i3bar", LabelFormat::i3bar},
        {"genmon", LabelFormat::genmon},
    }};
    for (const auto& [text, format] : names) {
        // Exact, case-sensitive match: "JSON" or an unknown name gives nullopt.
        if (name == QLatin1String(text)) {
            return format;
        }
    }
    return std::nullopt;
}

QByteArray labelLine(LabelFormat format, const LabelFields& fields, const QString& clickCommand)
{
    switch (format) {
    case LabelFormat::text:
        // Plain text gets no escaping; only its line breaks become spaces.
        return oneLine(fields.text).toUtf8();
    case LabelFormat::json:
        return jsonObject(fields, false).toUtf8();
    case LabelFormat::waybar:
        return jsonObject(fields, true).toUtf8();
    case LabelFormat::i3bar:
        return i3barBlock(fields).toUtf8();
    case LabelFormat::genmon:
        return genmonTags(fields, clickCommand).toUtf8();
    }
    // Only for a value outside the five enumerators: an empty line.
    return {};
}

QByteArray i3barHeader()
{
    // The header line, then the line opening the array; each labelLine for i3bar adds one element.
    return QByteArrayLiteral("{\"version\":1}\n[\n");
}

QString genmonClickCommand(const QString& program)
{
    // A relative path gives no command, and so no click.
    if (!program.startsWith(u'/')) {
        return {};
    }
    for (const QChar c : program) {
        // DEL and every other control character are refused too.
        if (c == u'<' || c == u'>' || c == u'&' || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return {};
        }
    }
    // Inside single quotes nothing is special; a quote itself ends them, is written escaped, and starts them again.
    QString quoted = program;
    // /opt/it's/run becomes '/opt/it'\''s/run'.
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString xmlEscaped(const QString& text)
{
    QString escaped;
    // Room for a few entities; a longer result just grows.
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        // Apostrophe and quote are escaped too, so the result fits inside attribute values of
        // either quote.
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        case u'\'':
            escaped += QLatin1String("&apos;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString jsonQuoted(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    // Iterates UTF-16 units, so a surrogate pair passes through unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted += QLatin1String("\\\"");
            break;
        case u'\\':
            quoted += QLatin1String("\\\\");
            break;
        case u'\n':
            quoted += QLatin1String("\\n");
            break;
        case u'\r':
            quoted += QLatin1String("\\r");
            break;
        case u'\t':
            quoted += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                quoted += c;
            }
        }
    }
    quoted += u'"';
    return quoted;
}

} // namespace corvane
