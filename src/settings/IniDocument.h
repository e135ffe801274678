// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace corvane {

// A value as the settings file holds it, read the way QSettings reads it: plain text, a comma-separated list,
// or one of QSettings' "@Type(…)" forms, which the program never writes and reads as no string.
struct IniValue
{
    enum class Kind
    {
        text,
        list,
        other,
    };
    Kind kind = Kind::text;
    QString text; // the text, for Kind::text

    friend bool operator==(const IniValue&, const IniValue&) = default;
};

// Every key of a settings file with its value, as IniDocument::values() reads them, packed for a file that may be
// large: the keys and texts in one buffer, and a sorted index into it. What the settings store holds while the
// program runs. (UTF-16, as QString: an escape in the file can make a lone surrogate, which UTF-8 can't carry.)
class IniValues
{
public:
    IniValues() = default;

    // Absent when IniDocument::parse would refuse the bytes.
    static std::optional<IniValues> read(const QByteArray& bytes);
    static IniValues fromMap(const QMap<QString, IniValue>& values);

    [[nodiscard]] std::optional<IniValue> value(const QString& key) const;
    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    [[nodiscard]] QMap<QString, IniValue> toMap() const;

    // Sets (or with no value, removes) one key.
    void set(const QString& key, const std::optional<IniValue>& value);

    friend bool operator==(const IniValues& a, const IniValues& b);

private:
    struct Entry
    {
        qint32 keyStart = 0;
        qint32 keyLength = 0;
        qint32 textStart = 0;
        qint32 textLength = 0;
        IniValue::Kind kind = IniValue::Kind::text;
    };
    [[nodiscard]] QStringView keyOf(const Entry& entry) const;
    [[nodiscard]] QStringView textOf(const Entry& entry) const;
    [[nodiscard]] IniValue valueOf(const Entry& entry) const;
    Entry append(QStringView key, const IniValue& value);
    // Sorts the index by key and keeps each key's last entry, as QSettings reads a key given twice.
    void settle();

    QString m_chars;
    QList<Entry> m_entries; // shared by copies, as the store's file values and what it shows are when equal
};

// The settings file as text, line by line, in the INI dialect of QSettings (sections, percent-encoded keys,
// quoted and escaped values), so that files written by earlier versions or by hand keep working.
//
// Changing a key rewrites only that key's line; every other line (comments, blank lines, other programs' keys,
// their order and line endings) stays byte for byte. A file is parsed only when every line means one thing:
// valid UTF-8 without NUL bytes, each line a comment, a section header or a key with "=", and no quote or
// final backslash that joins a line to the next (QSettings would read those differently).
class IniDocument
{
public:
    IniDocument() = default;

    // Absent when the bytes are not a settings file we can read line by line (see above).
    static std::optional<IniDocument> parse(const QByteArray& bytes);

    [[nodiscard]] QByteArray bytes() const;
    // Every key with its value; a key given twice reads as its last line, as QSettings reads it.
    [[nodiscard]] QMap<QString, IniValue> values() const;
    [[nodiscard]] std::optional<IniValue> value(const QString& key) const;

    // `key` is a QSettings key: "name" for the [General] section, "Section/name" for another.
    void setText(const QString& key, const QString& text);
    void setInteger(const QString& key, qint64 number);
    void remove(const QString& key);

    // The file's spelling of a key and of a string value, as QSettings writes them.
    static QString escapedKey(const QString& key);
    static QString escapedText(const QString& text);

private:
    friend class IniValues;

    struct Line
    {
        QString text;   // without its line ending
        QString ending; // "\n", "\r\n", "\r" or "" for a last line without one
        // For key lines: the key (with its section) and the value's text after "=".
        std::optional<QString> key;
        QString rawValue;
        // For section headers: the section's name ("" for [General]).
        std::optional<QString> section;
    };

    // Each line of `bytes` in turn, as parse() reads it, to `visit`; false when parse() would refuse them.
    template <typename Visit> static bool scan(const QByteArray& bytes, QString* bom, Visit visit);

    void setRaw(const QString& key, const QString& rawValue);
    // A key's line takes `rawValue` as its value.
    static void replaceValue(Line& line, const QString& rawValue);
    // A line for a key the file doesn't have, at the end of its section (a new one at the end of the file).
    void insertLine(const QString& key, const QString& rawValue);
    [[nodiscard]] QString lineEnding() const;

    QString m_bom;
    QList<Line> m_lines;
};

// QSettings' reading of a value's text (after "=", comments already cut off).
IniValue unescapedValue(QStringView raw);

} // namespace corvane
