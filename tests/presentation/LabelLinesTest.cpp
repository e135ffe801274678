// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/LabelLines.h"

#include "presentation/StatusImage.h"
#include "support/MonitorHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A gibibyte, 2^30 bytes; FieldsFromTheLabel builds a 16 GiB machine from it, so 4 GiB used is
// exactly a quarter.
constexpr std::uint64_t GiB = 1ull << 30;

// What a reader of each format gets back of one label.
struct Parsed
{
    QString text;
    QString toolTip;
};

// Parses one label line as a JSON object and pulls out "text" and "tooltip". A line that is not an
// object, or lacks a key, yields empty strings, so a broken line shows up as a mismatch in the
// caller's expectation.
Parsed fromJson(const QByteArray& line, QString& error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // Overwritten on every call, success included, so callers only print it beside an expectation
    // that failed.
    error = parseError.errorString();
    return {document.object().value("text").toString(), document.object().value("tooltip").toString()};
}

// Pango markup's entities, as waybar and genmon read them.
QString unescapedMarkup(const QString& markup)
{
    // Wrapping the fragment in a dummy element makes it a document QXmlStreamReader can parse;
    // readElementText then returns the text with entities such as &quot; and &lt; turned back into
    // characters.
    QXmlStreamReader reader(QStringLiteral("<m>") + markup + QStringLiteral("</m>"));
    reader.readNextStartElement();
    return reader.readElementText();
}

// genmon's tags, read as XML (genmon takes what is between them and hands it to Pango as markup).
std::map<QString, QString> genmonTags(const QByteArray& line, QString& error)
{
    std::map<QString, QString> tags;
    // The root element turns the sibling tags <txt>, <tool> and <txtclick> into one well-formed
    // document.
    QXmlStreamReader reader(QByteArray("<genmon>") + line + QByteArray("</genmon>"));
    // Steps into the root first, so the loop below walks its children.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        // Each tag's text is stored under its name; a repeated tag would overwrite the earlier
        // one.
        tags[name] = reader.readElementText();
    }
    // Empty on success, which the test checks with isEmpty.
    error = reader.hasError() ? reader.errorString() : QString();
    return tags;
}

// Each case gives one set of fields and the exact bytes each of the five formats must produce. The
// cases show the differences: text and genmon turn a line break into a space, JSON escapes it and
// control characters, waybar and genmon escape markup characters as entities, and i3bar adds a
// colour, plus "urgent" for critical.
TEST(LabelLines, EveryFormatFromTheSameFields)
{
    const struct
    {
        const char* what;
        LabelFields fields;
        const char* text;
        const char* json;
        const char* waybar;
        const char* i3bar;
        const char* genmon;
    } cases[] = {
        {"plain",
         {"CPU37%", "CPU 37% \u00b7 GPU 5%", 37, {"nominal"}},
         "CPU37%",
         R"({"text":"CPU37%","tooltip":"CPU 37% · GPU 5%","percentage":37,"class":["nominal"]})",
         R"({"text":"CPU37%","tooltip":"CPU 37% · GPU 5%","percentage":37,"class":["nominal"]})",
         R"([{"full_text":"CPU37%","name":"corvane"}],)",
         "<txt>CPU37%</txt><tool>CPU 37% \u00b7 GPU 5%</tool><txtclick>'/usr/bin/corvane'</txtclick>"},
        {"quotes, markup and line breaks",
         {"a \"b\" <c> & d'e", "x\ny\\z", 100, {"critical", "memory-high", "cpu-high"}},
         "a \"b\" <c> & d'e",
         R"({"text":"a \"b\" <c> & d'e","tooltip":"x\ny\\z","percentage":100,"class":["critical","memory-high","cpu-high"]})",
         R"({"text":"a &quot;b&quot; &lt;c&gt; &amp; d&apos;e","tooltip":"x\ny\\z","percentage":100,"class":["critical","memory-high","cpu-high"]})",
         R"([{"full_text":"a \"b\" <c> & d'e","name":"corvane","color":"#ff5555","urgent":true}],)",
         "<txt>a &quot;b&quot; &lt;c&gt; &amp; d&apos;e</txt><tool>x "
         "y\\z</tool><txtclick>'/usr/bin/corvane'</txtclick>"},
        {"Japanese, a line break in the text, a control character",
         {"使用中 5.00GB\u2009/\u200916GB\n温度 高\u2007", "温度\t高\x01", 31, {"serious"}},
         "使用中 5.00GB\u2009/\u200916GB 温度 高\u2007",
         "{\"text\":\"使用中 5.00GB\u2009/\u200916GB 温度 "
         "高\u2007\",\"tooltip\":\"温度\\t高\\u0001\",\"percentage\":31,"
         "\"class\":[\"serious\"]}",
         "{\"text\":\"使用中 5.00GB\u2009/\u200916GB 温度 高\u2007\",\"tooltip\":\"温度\\t高 \",\"percentage\":31,"
         "\"class\":[\"serious\"]}",
         "[{\"full_text\":\"使用中 5.00GB\u2009/\u200916GB 温度 "
         "高\u2007\",\"name\":\"corvane\",\"color\":\"#ffaa00\"}],",
         "<txt>使用中 5.00GB\u2009/\u200916GB 温度 高\u2007</txt><tool>温度\t高 </tool>"
         "<txtclick>'/usr/bin/corvane'</txtclick>"},
    };
    for (const auto& c : cases) {
        const LabelFields& f = c.fields;
        const QString click = genmonClickCommand(QStringLiteral("/usr/bin/corvane"));
        EXPECT_EQ(QString::fromUtf8(labelLine(LabelFormat::text, f)), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(QString::fromUtf8(labelLine(LabelFormat::json, f)), QString::fromUtf8(c.json)) << c.what;
        EXPECT_EQ(QString::fromUtf8(labelLine(LabelFormat::waybar, f)), QString::fromUtf8(c.waybar)) << c.what;
        EXPECT_EQ(QString::fromUtf8(labelLine(LabelFormat::i3bar, f)), QString::fromUtf8(c.i3bar)) << c.what;
        EXPECT_EQ(QString::fromUtf8(labelLine(LabelFormat::genmon, f, click)), QString::fromUtf8(c.genmon)) << c.what;

        // One line each, whatever the texts hold.
        for (const LabelFormat format :
             {LabelFormat::text, LabelFormat::json, LabelFormat::waybar, LabelFormat::i3bar, LabelFormat::genmon}) {
            // No raw newline may appear, whether the texts hold line breaks or not.
            EXPECT_FALSE(labelLine(format, f, click).contains('\n')) << c.what;
        }

        // Each reader gets the texts back: JSON parsers, Pango's entities, genmon's tags.
        const QString line = QString(c.fields.text).replace(u'\n', u' ');
        QString error;
        const Parsed json = fromJson(labelLine(LabelFormat::json, f), error);
        EXPECT_EQ(json.text, line) << c.what << error.toStdString();
        // The tooltip is compared unchanged, because JSON escapes its line break and the parser
        // restores it.
        EXPECT_EQ(json.toolTip, f.toolTip) << c.what;
        const Parsed waybar = fromJson(labelLine(LabelFormat::waybar, f), error);
        EXPECT_EQ(unescapedMarkup(waybar.text), line) << c.what << error.toStdString();
        QByteArray i3bar = labelLine(LabelFormat::i3bar, f);
        // Without the trailing comma, the line is a single-element array that parses on its own.
        i3bar.chop(1); // the comma between the endless array's items
        const QJsonDocument blocks = QJsonDocument::fromJson(i3bar);
        EXPECT_EQ(blocks.array().at(0).toObject().value("full_text").toString(), line) << c.what;
        const auto tags = genmonTags(labelLine(LabelFormat::genmon, f, click), error);
        EXPECT_TRUE(error.isEmpty()) << c.what << error.toStdString();
        // at throws if the tag is missing, which gtest reports as a failure of this test.
        EXPECT_EQ(tags.at("txt"), line) << c.what;
        EXPECT_EQ(tags.at("txtclick"), click) << c.what;
    }
}

// Names match exactly and are case-sensitive: "JSON" and the empty string give no format.
TEST(LabelLines, FormatNamesAndTheI3barHeader)
{
    EXPECT_EQ(labelFormatNamed("text"), LabelFormat::text);
    EXPECT_EQ(labelFormatNamed("json"), LabelFormat::json);
    EXPECT_EQ(labelFormatNamed("waybar"), LabelFormat::waybar);
    EXPECT_EQ(labelFormatNamed("i3bar"), LabelFormat::i3bar);
    EXPECT_EQ(labelFormatNamed("genmon"), LabelFormat::genmon);
    EXPECT_EQ(labelFormatNamed("JSON"), std::nullopt);
    EXPECT_EQ(labelFormatNamed(""), std::nullopt);
    // The protocol's header, then the opening of the endless array of status lines.
    const QList<QByteArray> header = i3barHeader().split('\n');
    // The header splits into three pieces, but only the first two are checked.
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(header[0]).object().value("version").toInt(), 1);
    EXPECT_EQ(header[1], "[");
}

// The command runs the program whatever its path holds: a shell-like parser (genmon's; sh here) reads every
// character as part of the one word. Paths genmon would misread get no command.
TEST(LabelLines, GenmonClickCommandIsOneWord)
{
    // Each path is wrapped in single quotes, and an embedded apostrophe becomes '\'' (close,
    // escaped quote, reopen). Relative and empty paths, and paths holding <, & or a newline, give
    // an empty command.
    const struct
    {
        QString program;
        QString command;
    } cases[] = {
        {"/usr/bin/corvane", "'/usr/bin/corvane'"},
        {"/opt/my apps/corvane", "'/opt/my apps/corvane'"},
        {"/tmp/it's/corvane", R"('/tmp/it'\''s/corvane')"},
        {"/tmp/$(touch x)`id`;|*?\\\"/corvane", "'/tmp/$(touch x)`id`;|*?\\\"/corvane'"},
        {"/home/山田/bin/corvane", "'/home/山田/bin/corvane'"},
        {"bin/corvane", ""},
        {"", ""},
        {"/tmp/a<b/corvane", ""},
        {"/tmp/a&b/corvane", ""},
        {"/tmp/a\nb/corvane", ""},
    };
    for (const auto& c : cases) {
        const QString command = genmonClickCommand(c.program);
        EXPECT_EQ(command, c.command) << c.program.toStdString();
        if (command.isEmpty()) {
            // An empty command has nothing to run through the shell.
            continue;
        }
        QProcess shell;
        // printf '%s' prints its one argument verbatim, with no newline. Output equal to the path
        // therefore proves the shell read the whole quoted path as one word, and that $(touch x)
        // and `id` inside the quotes were never run.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + command});
        ASSERT_TRUE(shell.waitForFinished());
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), c.program);
    }
}

TEST(LabelLines, FieldsFromTheLabel)
{
    test::MonitorHarness h;
    // Each case runs two cycles, changing only the CPU ticks between them. The expected
    // percentages follow the given cpu value, for example 0.62 giving 62.
    const auto set = [&h](std::uint64_t used, double cpu, std::optional<double> gpu, ThermalState thermal) {
        // 16 GiB in total, of which used is taken and the rest is free.
        h.sources.memory = MemoryStats{16 * GiB, 16 * GiB - used, used, 0, 0, 0};
        h.sources.cpu = CPUTicks{0, 0};
        h.sources.cores = std::vector<CPUTicks>{};
        h.sources.gpu = {gpu, std::nullopt, std::nullopt};
        h.sources.thermal = thermal;
        h.cycle();
        h.sources.cpu = CPUTicks{static_cast<std::uint64_t>(cpu * 1000), 1000};
        h.cycle();
    };
    // In these cases the percentage is the highest of the memory, CPU and GPU shares, rounded. In
    // the fourth, memory is 15/16 = 93.75 % and CPU is 90 %, giving 94. The classes are the
    // thermal state's name, then "-high" flags: memory at 93.75 %, CPU at 90 % and GPU at 95 % get
    // one, CPU at 89.9 % does not. A state outside the enum gives "unknown".
    const struct
    {
        std::uint64_t used;
        double cpu;
        std::optional<double> gpu;
        ThermalState thermal;
        int percentage;
        QStringList classes;
    } cases[] = {
        {4 * GiB, 0.10, std::nullopt, ThermalState::nominal, 25, {"nominal"}},
        {4 * GiB, 0.62, 0.05, ThermalState::fair, 62, {"fair"}},
        {4 * GiB, 0.10, 0.95, ThermalState::serious, 95, {"serious", "gpu-high"}},
        {15 * GiB, 0.90, 0.0, ThermalState::critical, 94, {"critical", "memory-high", "cpu-high"}},
        {8 * GiB, 0.899, std::nullopt, static_cast<ThermalState>(7), 90, {"unknown"}},
    };
    const Locale de = Locale::fromIdentifier("de");
    for (const auto& c : cases) {
        set(c.used, c.cpu, c.gpu, c.thermal);
        // The German interface locale supplies the words, and de_DE the number format.
        const MenuBarContent content = makeMenuBarContent(h.monitor, MenuBarSize::medium, de, icu::Locale("de_DE"));
        const LabelFields fields = labelFields(content);
        EXPECT_EQ(fields.percentage, c.percentage) << c.classes.join(',').toStdString();
        EXPECT_EQ(fields.classes, c.classes);
        // The item's own texts: the words in the interface language, the numbers in the regional format.
        EXPECT_EQ(fields.text, statusLabelText(content).label);
        EXPECT_EQ(fields.toolTip, statusLabelToolTip(content));
        // "Belegt " shows that the tooltip's words come from the German interface locale.
        EXPECT_TRUE(fields.toolTip.startsWith(u"Belegt ")) << fields.toolTip.toStdString();
    }
}

} // namespace
} // namespace corvane
