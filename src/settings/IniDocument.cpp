// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniDocument.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <utility>

namespace corvane {

namespace {

// How QSettings reads one line: double quotes and backslash escapes count from the line's start, and an
// unquoted ";" starts a comment.
struct LineScan
{
    qsizetype equals = -1;    // the first unquoted "=", -1 if none
    qsizetype semicolon = -1; // the first unquoted ";", -1 if none
    bool runsOn = false;      // an unclosed quote or a final backslash: QSettings joins the next line to this one
};

// One pass from the left: a backslash skips the next character, so an escaped quote or ";" counts
// for nothing, and the scan stops at the first unquoted ";", so an "=" inside a comment is never
// recorded. For `a="x;y"=1 ;c`, equals is 1 and semicolon is 10.
LineScan scanLine(QStringView line)
{
    LineScan scan;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\') {
            if (i + 1 == line.size()) {
                scan.runsOn = true;
                return scan;
            }
            ++i; // an escaped character, whatever it is
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u';') {
            scan.semicolon = i;
            return scan; // the rest is a comment
        } else if (!quoted && c == u'=' && scan.equals < 0) {
            scan.equals = i;
        }
    }
    // Reaching the end while still inside quotes, as in `a="x`, also runs on.
    scan.runsOn = quoted;
    return scan;
}

// Matches a space or a tab, the blanks skipped around values.
bool isTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// QSettings' key decoding: "\" is "/", "%XX" and "%UXXXX" are characters.
QString unescapedKey(QStringView key)
{
    // For example, "a%20b\c" reads as "a b/c" and "%U00E9" reads as "é".
    QString result;
    result.reserve(key.size());
    qsizetype i = 0;
    while (i < key.size()) {
        const QChar c = key[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        // A "%" as the last character is kept as it stands.
        if (c != u'%' || i == key.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (key[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // With too few characters left, or anything but hex digits, ok stays false: the "%" is
        // kept and what follows is read as plain text, so "%4" stays "%4".
        const ushort code = first + digits > key.size() ? 0 : key.sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        // Moves past the two or four digits and goes on after the escape.
        i = first + digits;
    }
    return result;
}

// The section a header line names: "" for [General], as QSettings reads it.
QString sectionOfHeader(QStringView trimmed)
{
    // The caller has checked that the line starts with "[" and holds "]". Anything after the first
    // "]" is ignored, and "[ Paths ]" names "Paths".
    const qsizetype close = trimmed.indexOf(u']');
    const QStringView name = trimmed.sliced(1, close - 1).trimmed();
    if (name.compare(u"general", Qt::CaseInsensitive) == 0) {
        return {};
    }
    // The "%" lets a section really be called general: "[%General]" names "General", keeping its
    // case.
    if (name.compare(u"%general", Qt::CaseInsensitive) == 0) {
        return name.sliced(1).toString();
    }
    // An empty name, as in "[]", also comes back as "", the [General] section.
    return unescapedKey(name);
}

// The reverse of sectionOfHeader: a section "general" is written "[%general]", and "a/b" is
// written "[a\b]".
QString headerOfSection(const QString& section)
{
    if (section.isEmpty()) {
        return QStringLiteral("[General]");
    }
    if (section.compare(u"general", Qt::CaseInsensitive) == 0) {
        return QStringLiteral("[%") + section + u']'; // a section named so, not [General]
    }
    return u'[' + IniDocument::escapedKey(section) + u']';
}

// Only these forms with a closing ")" count, so "@Size(1 2)" is special while "@Foo(x)" reads as
// plain text.
bool isSpecialValue(QStringView text)
{
    static constexpr std::array prefixes{u"@ByteArray(", u"@String(", u"@Variant(", u"@DateTime(",
                                         u"@Rect(",      u"@Size(",   u"@Point("};
    if (text == u"@Invalid()") {
        return true;
    }
    return text.endsWith(u')') && std::ranges::any_of(prefixes, [text](const char16_t* prefix) {
               return text.startsWith(QStringView(prefix));
           });
}

bool isOctal(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// -1 marks a character that is no hex digit, and callers test for it.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c.unicode() - u'A' + 10;
    }
    return -1;
}

// The character an escape in a value stands for, `i` at the character after the backslash and moved past the
// escape; nothing for an unknown escape, which QSettings drops.
std::optional<QChar> escapedCharacter(QStringView raw, qsizetype& i)
{
    // The escapes of one letter and the characters they stand for.
    constexpr std::u16string_view letters = u"abfnrtv\"?'\\";
    // Paired by position with letters, so "n" at index 3 gives a line feed.
    constexpr std::u16string_view characters = u"\a\b\f\n\r\t\v\"?'\\";
    const QChar e = raw[i++];
    if (const std::size_t at = letters.find(e.unicode()); at != std::u16string_view::npos) {
        return QChar(characters[at]);
    }
    // Hex digits run on with no limit and only the low 16 bits stay, so "\x12345" is U+2345. A
    // "\x" followed by no hex digit falls through and yields nothing.
    if (e == u'x' && i < raw.size() && hexValue(raw[i]) >= 0) {
        char16_t code = 0;
        while (i < raw.size() && hexValue(raw[i]) >= 0) {
            code = static_cast<char16_t>((code << 4) + hexValue(raw[i++]));
        }
        return QChar(code);
    }
    // Octal digits likewise run on: "\101" is "A", and "\0" alone is NUL.
    if (isOctal(e)) {
        auto code = static_cast<char16_t>(e.unicode() - u'0');
        while (i < raw.size() && isOctal(raw[i])) {
            code = static_cast<char16_t>((code << 3) + (raw[i++].unicode() - u'0'));
        }
        return QChar(code);
    }
    return std::nullopt;
}

// The line of `text` that begins at `start`, and its ending: QSettings ends a line at "\n", "\r\n" and a lone
// "\r" alike.
std::pair<QString, QString> lineAt(const QString& text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') {
        ++end;
    }
    // No line break before the end: this is the last line, and its ending is empty.
    if (end == text.size()) {
        return {text.sliced(start), QString()};
    }
    // A "\r" followed by "\n" is one ending of two characters. The caller moves past both, so
    // "a\r\nb" gives ("a", "\r\n") and then ("b", "") with no empty line between "\r" and "\n".
    const bool crlf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
    // Literals, which take no memory of their own: a large file has many lines.
    const QString ending = crlf                 ? QStringLiteral("\r\n")
                           : text[end] == u'\n' ? QStringLiteral("\n")
                                                : QStringLiteral("\r");
    return {text.sliced(start, end - start), ending};
}

} // namespace

IniValue unescapedValue(QStringView raw)
{
    // A transcription of QSettings' reader: escapes, quotes that keep spaces and commas, and unquoted commas
    // that make a list.
    QString current;
    QStringList items;
    bool isList = false;
    bool inQuotes = false;
    bool quotedValue = false;
    // Trailing blanks are chopped only down to chopLimit, so blanks from an escape or from inside
    // quotes stay: `a\x20 ` reads as "a " with one space.
    qsizetype chopLimit = 0;
    qsizetype i = 0;
    const auto chopTrailingSpaces = [&] {
        qsizetype n = current.size();
        while (n > chopLimit && isTab(current[n - 1])) {
            --n;
        }
        current.truncate(n);
    };
    // Skips blanks in the input and protects what has been read so far from chopping.
    const auto skipSpaces = [&] {
        while (i < raw.size() && isTab(raw[i])) {
            ++i;
        }
        chopLimit = current.size();
    };
    skipSpaces();
    while (i < raw.size()) {
        const QChar c = raw[i];
        if (c == u'\\') {
            ++i;
            // A backslash at the very end adds nothing.
            if (i >= raw.size()) {
                break;
            }
            // An unknown escape adds nothing, because escapedCharacter returns no character for
            // it.
            if (const std::optional<QChar> decoded = escapedCharacter(raw, i)) {
                current += *decoded;
            }
            chopLimit = current.size();
        } else if (c == u'"') {
            ++i;
            quotedValue = true;
            inQuotes = !inQuotes;
            // After a closing quote, the blanks that follow are skipped, so `"a" b` reads as "ab".
            if (!inQuotes) {
                skipSpaces();
            }
        } else if (c == u',' && !inQuotes) {
            if (!quotedValue) {
                chopTrailingSpaces();
            }
            isList = true;
            items.append(current);
            current.clear();
            quotedValue = false;
            ++i;
            skipSpaces();
        } else {
            current += c;
            ++i;
        }
    }
    // A value with any quote in it is not chopped, so `"x "` reads as "x ".
    if (!quotedValue) {
        chopTrailingSpaces();
    }
    // The items are not kept: a caller learns only that the value is a list, as " a, b" reads.
    if (isList) {
        return {IniValue::Kind::list, {}};
    }
    if (current.startsWith(u'@')) {
        // A doubled "@" is how setText writes text that starts with "@": "@@home" reads as
        // "@home".
        if (current.startsWith(u"@@")) {
            return {IniValue::Kind::text, current.sliced(1)};
        }
        if (isSpecialValue(current)) {
            return {IniValue::Kind::other, {}};
        }
    }
    return {IniValue::Kind::text, current};
}

template <typename Visit> bool IniDocument::scan(const QByteArray& bytes, QString* bom, Visit visit)
{
    // A NUL byte anywhere refuses the whole file.
    if (bytes.contains('\0')) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QByteArrayView body = bytes;
    // The BOM is taken off before decoding and kept in *bom, when that is asked for, so bytes()
    // can write it back first.
    if (body.startsWith("\xef\xbb\xbf")) {
        if (bom) {
            *bom = QChar(0xfeff); // kept as it is, and not part of the first line
        }
        body = body.sliced(3);
    }
    const QString text = utf8.decode(body);
    // Invalid UTF-8 refuses the file; the decoder is given the whole body at once.
    if (utf8.hasError()) {
        return false;
    }
    QString section;
    qsizetype start = 0;
    while (start < text.size()) {
        Line line;
        std::tie(line.text, line.ending) = lineAt(text, start);
        // Both the line and its ending are consumed, so the lines join back into the text without
        // gaps.
        start += line.text.size() + line.ending.size();

        // Lines are classed by their trimmed text, while line.text keeps the indentation for
        // writing back.
        const QStringView trimmed = QStringView(line.text).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            // A comment. ("#" lines are comments to people; QSettings ignores them as lines without a key.)
            const LineScan scan = scanLine(trimmed);
            // A ";" line needs no check: scanLine stops at its first character, so it never runs
            // on.
            if (trimmed.startsWith(u'#') && scan.runsOn) {
                return false; // QSettings would join the next line to it
            }
        } else if (trimmed.startsWith(u'[')) {
            if (!trimmed.contains(u']')) {
                return false;
            }
            // The section stays in force for the key lines that follow, up to the next header.
            section = sectionOfHeader(trimmed);
            line.section = section;
        } else {
            const LineScan scan = scanLine(trimmed);
            if (scan.runsOn || scan.equals < 0) {
                return false; // joined lines, or no key: QSettings would read something else
            }
            // In section "Paths", `home%20dir = x` gives the key "Paths/home dir"; a key before
            // any header is just its name.
            const QString name = unescapedKey(trimmed.first(scan.equals).trimmed());
            line.key = section.isEmpty() ? name : section + u'/' + name;
            // The value stops at an unquoted ";": `a = 1 ; note` leaves " 1 ", whose blanks
            // unescapedValue trims.
            const qsizetype valueEnd = scan.semicolon < 0 ? trimmed.size() : scan.semicolon;
            line.rawValue = trimmed.sliced(scan.equals + 1, valueEnd - scan.equals - 1).toString();
        }
        // Blank and comment lines are passed on too, with no key or section, so parse() keeps
        // every line.
        visit(std::move(line));
    }
    return true;
}

std::optional<IniDocument> IniDocument::parse(const QByteArray& bytes)
{
    IniDocument document;
    // The BOM goes straight into the document, and each line is appended in order. On refusal, the
    // half-filled document is dropped.
    if (!scan(bytes, &document.m_bom, [&document](Line&& line) { document.m_lines.append(std::move(line)); })) {
        return std::nullopt;
    }
    return document;
}

std::optional<IniValues> IniValues::read(const QByteArray& bytes)
{
    IniValues values;
    // No lines are kept: only key lines are decoded into the packed store, and no BOM is asked
    // for.
    const bool read = IniDocument::scan(bytes, nullptr, [&values](IniDocument::Line&& line) {
        if (line.key) {
            values.append(*line.key, unescapedValue(line.rawValue));
        }
    });
    if (!read) {
        return std::nullopt;
    }
    // Sorting and dropping earlier duplicates happen after every line is read, so a key given
    // twice keeps its last value.
    values.settle();
    return values;
}

IniValues IniValues::fromMap(const QMap<QString, IniValue>& values)
{
    IniValues packed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        packed.append(it.key(), *it);
    }
    // A map's keys are already sorted and unique, so settle() changes no order here; it still
    // gives the same invariant as read().
    packed.settle();
    return packed;
}

IniValues::Entry IniValues::append(QStringView key, const IniValue& value)
{
    Entry entry;
    // The key's characters, then the text's characters for a text value, go at the end of the one
    // buffer. Offsets are stored rather than views, so the buffer may grow. Entries of other kinds
    // keep an empty text range.
    entry.keyStart = static_cast<qint32>(m_chars.size());
    entry.keyLength = static_cast<qint32>(key.size());
    m_chars.append(key);
    entry.kind = value.kind;
    if (value.kind == IniValue::Kind::text) {
        entry.textStart = static_cast<qint32>(m_chars.size());
        entry.textLength = static_cast<qint32>(value.text.size());
        m_chars.append(value.text);
    }
    // The entry is pushed as well as returned; set() takes it back off the end to place it in
    // order.
    m_entries.push_back(entry);
    return entry;
}

void IniValues::settle()
{
    // A stable sort keeps the entries of one key in file order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [this](const Entry& a, const Entry& b) { return keyOf(a) < keyOf(b); });
    // Of equal keys, the last in the file (the last after a stable sort) is the one QSettings reads.
    QList<Entry> kept;
    kept.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // An entry followed by one with the same key is dropped, so only the last of each run
        // stays: a=1, b=2, a=3 leaves a=3 and b=2.
        if (i + 1 < m_entries.size() && keyOf(m_entries[i]) == keyOf(m_entries[i + 1])) {
            continue;
        }
        kept.push_back(m_entries[i]);
    }
    m_entries = std::move(kept);
    // The characters of dropped entries stay in the buffer; squeeze only gives back spare
    // capacity.
    m_chars.squeeze();
}

QStringView IniValues::keyOf(const Entry& entry) const
{
    return QStringView(m_chars).sliced(entry.keyStart, entry.keyLength);
}

QStringView IniValues::textOf(const Entry& entry) const
{
    return QStringView(m_chars).sliced(entry.textStart, entry.textLength);
}

IniValue IniValues::valueOf(const Entry& entry) const
{
    return entry.kind == IniValue::Kind::text ? IniValue{entry.kind, textOf(entry).toString()}
                                              : IniValue{entry.kind, {}};
}

std::optional<IniValue> IniValues::value(const QString& key) const
{
    // Binary search: m_entries must stay sorted by key, which settle() and set() maintain.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), QStringView(key),
                                        [this](const Entry& e, QStringView k) { return keyOf(e) < k; });
    if (found == m_entries.end() || keyOf(*found) != key) {
        return std::nullopt;
    }
    return valueOf(*found);
}

QMap<QString, IniValue> IniValues::toMap() const
{
    QMap<QString, IniValue> map;
    // Keys are unique after settle(), so no insert overwrites another.
    for (const Entry& entry : m_entries) {
        map.insert(keyOf(entry).toString(), valueOf(entry));
    }
    return map;
}

void IniValues::set(const QString& key, const std::optional<IniValue>& value)
{
    // found is the key's entry, or the place it would go in sorted order.
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), QStringView(key),
                                  [this](const Entry& e, QStringView k) { return keyOf(e) < k; });
    const bool present = found != m_entries.end() && keyOf(*found) == key;
    if (!value) {
        if (present) {
            // Its characters stay in the buffer, unused.
            m_entries.erase(found);
        }
        return;
    }
    // The position is taken before append(), whose push may move the list and leave found
    // dangling.
    const auto at = found - m_entries.begin();
    const Entry entry = append(key, *value); // at the end of the index, for now
    m_entries.removeLast();
    if (present) {
        // The key is the same, so the order still holds.
        m_entries[at] = entry;
    } else {
        m_entries.insert(at, entry);
    }
}

bool operator==(const IniValues& a, const IniValues& b)
{
    // Entries compare in sorted order by key, kind and text, not by buffer layout. Files with a
    // different line order or with duplicate keys therefore compare equal when they settle to the
    // same values.
    return std::equal(a.m_entries.begin(), a.m_entries.end(), b.m_entries.begin(), b.m_entries.end(),
                      [&](const IniValues::Entry& x, const IniValues::Entry& y) {
                          return x.kind == y.kind && a.keyOf(x) == b.keyOf(y) && a.textOf(x) == b.textOf(y);
                      });
}

QByteArray IniDocument::bytes() const
{
    // The BOM comes first, then each line with its own ending, so untouched lines keep their bytes
    // and line endings.
    QString text = m_bom;
    for (const Line& line : m_lines) {
        text += line.text;
        text += line.ending;
    }
    return text.toUtf8();
}

QMap<QString, IniValue> IniDocument::values() const
{
    QMap<QString, IniValue> map;
    for (const Line& line : m_lines) {
        if (line.key) {
            // insert replaces the value from an earlier line, so the last line of a key wins.
            map.insert(*line.key, unescapedValue(line.rawValue));
        }
    }
    return map;
}

std::optional<IniValue> IniDocument::value(const QString& key) const
{
    // The last line of the key, as QSettings reads it.
    const auto line = std::find_if(m_lines.crbegin(), m_lines.crend(), [&key](const Line& l) { return l.key == key; });
    return line == m_lines.crend() ? std::nullopt : std::optional(unescapedValue(line->rawValue));
}

void IniDocument::setText(const QString& key, const QString& text)
{
    // A leading "@" is doubled so the text is not read back as an "@Type(…)" form: "@home" is
    // written "@@home".
    setRaw(key, escapedText(text.startsWith(u'@') ? u'@' + text : text));
}

void IniDocument::setInteger(const QString& key, qint64 number)
{
    // Digits and a minus sign need no escaping: -12 is written as "-12".
    setRaw(key, QString::number(number));
}

void IniDocument::remove(const QString& key)
{
    // Every line of the key goes; the section's header stays even when the section is left empty.
    m_lines.removeIf([&](const Line& line) { return line.key == key; });
}

QString IniDocument::lineEnding() const
{
    // New lines follow the first line's ending, so a file that starts with "\r\n" keeps "\r\n". An
    // empty file, or one line without an ending, gets "\n".
    for (const Line& line : m_lines) {
        if (!line.ending.isEmpty()) {
            return line.ending;
        }
    }
    return QStringLiteral("\n");
}

void IniDocument::setRaw(const QString& key, const QString& rawValue)
{
    // The key's last line takes the new value, keeping its spelling of the key and any comment after the
    // value; lines before it with the same key go, so that the file says one thing.
    qsizetype last = -1;
    // Searches from the end, as QSettings reads the last line of a key.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (m_lines[i].key == key) {
            last = i;
            break;
        }
    }
    if (last < 0) {
        insertLine(key, rawValue);
        return;
    }
    // The last line is changed before earlier ones are removed, since each removal before it
    // shifts its index.
    replaceValue(m_lines[last], rawValue);
    // Going down, each removal shifts only lines already passed.
    for (qsizetype i = last - 1; i >= 0; --i) {
        if (m_lines[i].key == key) {
            m_lines.removeAt(i);
        }
    }
}

void IniDocument::replaceValue(Line& line, const QString& rawValue)
{
    // Only called for key lines, so scan.equals is at least 0. offset maps positions in the
    // trimmed text back to line.text.
    const QStringView trimmed = QStringView(line.text).trimmed();
    const qsizetype offset = trimmed.data() - line.text.constData();
    const LineScan scan = scanLine(trimmed);
    // The comment after the value stays, with the spaces before it, and so do the spaces after "=".
    qsizetype commentStart = line.text.size();
    if (scan.semicolon >= 0) {
        commentStart = offset + scan.semicolon;
        // The blanks before ";" go with the comment, but never back past the "=": "  a = 1  ;
        // note" with "2" becomes "  a = 2  ; note".
        while (commentStart > offset + scan.equals + 1 && isTab(line.text[commentStart - 1])) {
            --commentStart;
        }
    }
    const QString comment = line.text.sliced(commentStart);
    qsizetype valueStart = offset + scan.equals + 1;
    while (valueStart < commentStart && isTab(line.text[valueStart])) {
        ++valueStart;
    }
    line.text = line.text.first(valueStart) + rawValue + comment;
    // rawValue is updated too, so value() reads the new value without parsing again.
    line.rawValue = rawValue;
}

void IniDocument::insertLine(const QString& key, const QString& rawValue)
{
    // The key splits at its first "/": "a/b/c" is the name "b/c" in section "a". escapedKey writes
    // that name as "b\c", which reads back as "b/c".
    const qsizetype slash = key.indexOf(u'/');
    const QString section = slash < 0 ? QString() : key.first(slash);
    const QString name = slash < 0 ? key : key.sliced(slash + 1);
    Line line;
    line.text = escapedKey(name) + u'=' + rawValue;
    line.key = key;
    line.rawValue = rawValue;
    line.ending = lineEnding();

    // After the last line of the section: its last key, else its header. Keys before any header belong to
    // [General] as well.
    qsizetype after = -1;
    QString current;
    // Tracks the section each line is in. after ends at the last key or header of the wanted
    // section, even when that section appears twice. Lines before any header are in "", the
    // [General] section.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.section) {
            current = *l.section;
            if (current == section) {
                after = i;
            }
        } else if (l.key && current == section) {
            after = i;
        }
    }
    if (after >= 0) {
        // A last line without an ending gets one, or the new line would run on from it.
        if (m_lines[after].ending.isEmpty()) {
            m_lines[after].ending = line.ending;
        }
        m_lines.insert(after + 1, std::move(line));
        return;
    }
    // A new section at the end, after a blank line.
    if (!m_lines.isEmpty()) {
        if (m_lines.last().ending.isEmpty()) {
            m_lines.last().ending = line.ending;
        }
        // A blank line goes before a new section only when the file doesn't already end in one.
        if (!QStringView(m_lines.last().text).trimmed().isEmpty()) {
            // Fields in order: text, ending, key, raw value, section.
            m_lines.append(Line{QString(), line.ending, std::nullopt, QString(), std::nullopt});
        }
    }
    // The header carries its section, so the next insertLine for it finds it. A [General] section
    // with no keys yet also ends up here, at the end of the file.
    m_lines.append(Line{headerOfSection(section), line.ending, std::nullopt, QString(), section});
    m_lines.append(std::move(line));
}

QString IniDocument::escapedKey(const QString& key)
{
    static constexpr std::string_view hex = "0123456789ABCDEF";
    QString result;
    result.reserve(key.size() * 3 / 2);
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        // Examples: "a b" is "a%20b", "é" is "%E9" and "日" is "%U65E5". A "/" becomes "\", which
        // unescapedKey reads back as "/".
        if (ch == u'/') {
            result += u'\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                   ch == u'_' || ch == u'-' || ch == u'.') {
            result += c;
        } else if (ch <= 0xff) {
            result += u'%';
            result += QChar::fromLatin1(hex[ch / 16]);
            result += QChar::fromLatin1(hex[ch % 16]);
        } else {
            result += QStringLiteral("%U");
            for (int shift = 12; shift >= 0; shift -= 4) {
                result += QChar::fromLatin1(hex[(ch >> shift) & 0xf]);
            }
        }
    }
    return result;
}

QString IniDocument::escapedText(const QString& text)
{
    QString result;
    bool needsQuotes = false;
    // After "\0" or a "\x" escape, escapedCharacter would read a following hex digit as part of
    // that escape. Such digits are therefore escaped too, each as "\x" and its code: NUL followed
    // by "12" gives "\0\x31\x32".
    bool escapeNextIfHex = false;
    const auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        if (ch == u';' || ch == u',' || ch == u'=') {
            needsQuotes = true;
        }
        if (escapeNextIfHex && isHex(ch)) {
            result += QStringLiteral("\\x") + QString::number(ch, 16);
            // The flag stays set, so a whole run of hex digits is escaped.
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case u'\0':
            result += QStringLiteral("\\0");
            escapeNextIfHex = true;
            break;
        case u'\a':
            result += QStringLiteral("\\a");
            break;
        case u'\b':
            result += QStringLiteral("\\b");
            break;
        case u'\f':
            result += QStringLiteral("\\f");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        case u'\v':
            result += QStringLiteral("\\v");
            break;
        case u'"':
        case u'\\':
            result += u'\\';
            result += c;
            break;
        default:
            // Other control characters, such as U+001B, are written as hex: "\x1b".
            if (ch <= 0x1f) {
                result += QStringLiteral("\\x") + QString::number(ch, 16);
                escapeNextIfHex = true;
            } else {
                result += c;
            }
        }
    }
    // Quotes keep leading and trailing spaces from being trimmed, a "," from making a list and a
    // ";" from starting a comment: "a, b" is written "\"a, b\"".
    if (needsQuotes || result.startsWith(u' ') || result.endsWith(u' ')) {
        result = u'"' + result + u'"';
    }
    return result;
}

} // namespace corvane
