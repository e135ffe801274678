// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

#include "support/TempTree.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::TempTree;

// How QSettings itself reads `text`, for comparison.
QVariant qtReading(const std::string& text, const QString& key)
{
    // QSettings reads the text from a temporary f.conf in INI format, so each assertion below is
    // checked against Qt's own reading instead of a hand-written expectation.
    TempTree tree;
    tree.write("f.conf", text);
    QSettings settings(QString::fromStdString((tree.root() / "f.conf").string()), QSettings::IniFormat);
    return settings.value(key);
}

// Each case is one line wrapped into a file. IniDocument must give the same decoded text as
// QSettings, and the packed IniValues reading must agree with IniDocument both on the single key
// and on the whole key map.
TEST(IniDocument, ReadsValuesAsQSettingsDoes)
{
    struct Case
    {
        // A line that starts with '[' brings its own section header. The loop puts any other line
        // under a [General] header.
        std::string line; // in [General], or with its own section header
        QString key;
    };
    const Case cases[] = {
        {"a=plain", "a"},
        {"a =  spaced out  ", "a"},
        {"a=\" kept spaces \"", "a"},
        {"a=\"x;y\" ; comment", "a"},
        {"a=x ; comment", "a"},
        {"a=tab\\tnew\\nline\\\\back\\\"quote", "a"},
        {"a=\\x41\\x3b\\101", "a"},
        {"a=\\x4g", "a"},
        {"a=@@at", "a"},
        {"a=@notspecial", "a"},
        {"a=", "a"},
        {"a=x=y", "a"},
        {"a=caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "a"},
        {"NSStatusItem%20Preferred%20Position%20X=10000", "NSStatusItem Preferred Position X"},
        {"%U65E5%U672C=ja", "\u65e5\u672c"},
        {"odd%2=1", "odd%2"},
        {"[%General]\nkey=1", "General/key"},
        {"[general]\nkey=2", "key"},
        {"[Sec%20tion]\nkey=3", "Sec tion/key"},
        {"a=1\na=2", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // For example "a=plain" becomes "[General]\na=plain\n", while "[general]\nkey=2" is kept
        // as given and only gets a trailing newline.
        const std::string text = c.line.starts_with('[') ? c.line + "\n" : "[General]\n" + c.line + "\n";
        const std::optional<IniDocument> document = IniDocument::parse(QByteArray::fromStdString(text));
        ASSERT_TRUE(document);
        const std::optional<IniValue> value = document->value(c.key);
        ASSERT_TRUE(value);
        // The value must be plain text before its text is compared. A value read as a list or a
        // typed value fails here, not at the string comparison.
        ASSERT_EQ(value->kind, IniValue::Kind::text);
        EXPECT_EQ(value->text, qtReading(text, c.key).toString());
        // The packed values the settings store keeps read the same.
        const std::optional<IniValues> packed = IniValues::read(QByteArray::fromStdString(text));
        ASSERT_TRUE(packed);
        EXPECT_EQ(packed->value(c.key), value);
        EXPECT_EQ(packed->toMap(), document->values());
    }
}

TEST(IniDocument, ListsAndTypedValuesAreNoStrings)
{
    // Qt turns a comma-separated value into a list and an @-prefixed value into a typed variant.
    // IniDocument must not report any of these as text, and the second check confirms that
    // QSettings does not give a plain string either.
    for (const std::string value : {"a, b", "x,", "@ByteArray(abc)", "@Variant(\\0\\0\\0\\x7f)", "@Invalid()"}) {
        const auto document = IniDocument::parse(QByteArray::fromStdString("[General]\nk=" + value + "\n"));
        ASSERT_TRUE(document);
        EXPECT_NE(document->value("k")->kind, IniValue::Kind::text) << value;
        EXPECT_NE(qtReading("[General]\nk=" + value + "\n", "k").typeId(), QMetaType::QString) << value;
    }
}

TEST(IniDocument, WritesWhatQSettingsReadsBack)
{
    // The texts cover edge spaces, separators, quotes and backslashes, control characters, a
    // leading '@', non-ASCII text, an empty string and a leading no-break space. Each needs
    // quoting or escaping to survive the write.
    const QString texts[] = {
        "plain",
        " leading",
        "trailing ",
        "a,b",
        "semi;colon",
        "eq=uals",
        "quote\"back\\slash",
        "line\nbreak\ttab",
        "\x01\x02"
        "9",
        "@at",
        "@@two",
        "caf\u00e9 \u65e5\u672c",
        "",
        "\u00a0nbsp",
    };
    // The keys cover a space, slashes that name sections, an explicit General/ prefix, non-ASCII
    // characters and a leading '%'. Each of these has to be encoded in the file.
    const QString keys[] = {"k", "with space", "Section/inner", "a/b/c", "\u65e5\u672c", "General/x", "%odd"};
    for (const QString& key : keys) {
        for (const QString& text : texts) {
            SCOPED_TRACE((key + u'=' + text).toStdString());
            // The starting document already holds a comment and another key, so each write must
            // leave "other" readable as 1.
            IniDocument document = *IniDocument::parse("; notes\n[General]\nother=1\n");
            document.setText(key, text);
            const QByteArray bytes = document.bytes();
            TempTree tree;
            tree.write("f.conf", bytes.toStdString());
            QSettings settings(QString::fromStdString((tree.root() / "f.conf").string()), QSettings::IniFormat);
            EXPECT_EQ(settings.value(key).toString(), text) << bytes.toStdString();
            EXPECT_EQ(settings.value("other").toString(), "1");
            const auto again = IniDocument::parse(bytes);
            ASSERT_TRUE(again);
            // The written bytes must parse again to the same text value, so IniDocument reads back
            // what it writes.
            EXPECT_EQ(again->value(key), (IniValue{IniValue::Kind::text, text}));
        }
    }
}

TEST(IniDocument, RefusesWhatItCantReadLineByLine)
{
    // Inputs that a line-by-line reading could not match with QSettings: an embedded NUL, a stray
    // non-ASCII byte, an unclosed header, a line without '=', an open quote, a trailing backslash,
    // a quote inside a '#' line, and a line without a key after a comment. Both readers must
    // refuse each one.
    const std::string refused[] = {
        std::string("a=1\0b=2\n", 8),
        "a=caf\xe9\n",
        "[General\na=1\n",
        "[General]\njust words\n",
        "[General]\na=\"open\nb=2\n",
        "[General]\na=1\\\nb=2\n",
        "# \"open\n[General]\na=1\n",
        ";x\nno key\n",
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(IniDocument::parse(QByteArray::fromStdString(text))) << text;
        EXPECT_FALSE(IniValues::read(QByteArray::fromStdString(text))) << text;
    }
    // Empty input, a leading byte-order mark, a lone comment, a key with no header and no final
    // newline, and a header after blank lines must all be accepted.
    for (const std::string text : {"", "\xef\xbb\xbf[General]\na=1\n", "; only a comment", "a=1", "\n\n[X]\n"}) {
        EXPECT_TRUE(IniDocument::parse(QByteArray::fromStdString(text))) << text;
        EXPECT_TRUE(IniValues::read(QByteArray::fromStdString(text))) << text;
    }
}

TEST(IniValues, SetsAndRemovesKeysInAnyOrder)
{
    IniValues values = *IniValues::read("[General]\nb=2\na=1\na=3\n[S]\nk=x, y\n");
    // size counts distinct keys: b, a and S/k make 3, even though a appears on two lines.
    EXPECT_EQ(values.size(), 3);
    EXPECT_EQ(values.value("a"), (IniValue{IniValue::Kind::text, "3"})) << "a key given twice reads as its last line";
    EXPECT_EQ(values.value("S/k")->kind, IniValue::Kind::list);
    // Setting a new key adds it and setting an existing key replaces its value. Setting nullopt
    // removes the key, and removing a key that is absent is accepted and changes nothing.
    values.set("c", IniValue{IniValue::Kind::text, "new"});
    values.set("a", IniValue{IniValue::Kind::text, "changed"});
    values.set("b", std::nullopt);
    values.set("missing", std::nullopt);
    EXPECT_EQ(values.toMap(), (QMap<QString, IniValue>{{"a", {IniValue::Kind::text, "changed"}},
                                                       {"c", {IniValue::Kind::text, "new"}},
                                                       {"S/k", {IniValue::Kind::list, {}}}}));
    // fromMap builds from the map's sorted key order, while values came from file order plus later
    // sets. The two must still compare equal.
    EXPECT_TRUE(values == IniValues::fromMap(values.toMap())) << "equal whatever order the keys came in";
    // A U+FEFF at the start of a key or a value is a character like any other, in both readings.
    const QByteArray marks = "[General]\n\xef\xbb\xbf"
                             "b=\xef\xbb\xbf"
                             "c\n";
    // Only a byte-order mark at the very start of the file is skipped. One after the header starts
    // the key name, and one after '=' starts the value.
    EXPECT_EQ(IniValues::read(marks)->toMap(), IniDocument::parse(marks)->values());
    EXPECT_EQ(IniValues::read(marks)->value(u"\ufeffb"_qs)->text, u"\ufeffc"_qs);

    // The snapshot is taken before c changes, so inequality afterwards shows that equality
    // compares values and not only keys.
    QMap<QString, IniValue> older = values.toMap();
    values.set("c", IniValue{IniValue::Kind::text, "newer"});
    EXPECT_FALSE(values == IniValues::fromMap(older));
}

TEST(IniDocument, ChangesKeepEveryOtherByte)
{
    struct Case
    {
        std::string before;
        std::string after;
    };
    // Each case sets k=v on the "before" bytes and requires exactly the "after" bytes. Blank
    // lines, comments, spacing, line endings and the byte-order mark must all survive.
    const Case cases[] = {
        // A new key goes at the end of [General], before the next section.
        {"[General]\na=1\n\n[Other]\nb=2\n", "[General]\na=1\nk=v\n\n[Other]\nb=2\n"},
        // Keys before any header are in [General].
        {"a=1\n[Other]\nb=2\n", "a=1\nk=v\n[Other]\nb=2\n"},
        // No [General]: a new one at the end, after a blank line.
        {"; top\n[Other]\nb=2", "; top\n[Other]\nb=2\n\n[General]\nk=v\n"},
        {"", "[General]\nk=v\n"},
        // The key's last line takes the value; its earlier duplicates go. CRLF and the BOM stay.
        {"\xef\xbb\xbf[General]\r\nk=1\r\nx=2\r\n  k  =  old ; why\r\n",
         "\xef\xbb\xbf[General]\r\nx=2\r\n  k  =  v ; why\r\n"},
    };
    for (const Case& c : cases) {
        auto document = IniDocument::parse(QByteArray::fromStdString(c.before));
        ASSERT_TRUE(document) << c.before;
        document->setText("k", "v");
        EXPECT_EQ(document->bytes().toStdString(), c.after);
        document->remove("k");
        // The expected output is parsed afresh and k is removed, which leaves no value at all.
        // This covers removal of a key that has only one line.
        auto removed = IniDocument::parse(QByteArray::fromStdString(c.after));
        removed->remove("k");
        EXPECT_FALSE(removed->value("k"));
    }
}

} // namespace
} // namespace corvane
