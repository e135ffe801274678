// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's reader and writer: any bytes are either refused or read, and a file that is read comes
// back byte for byte; changes made to it are read back exactly, with every other key as it was.
#include "FuzzCheck.h"
#include "settings/IniDocument.h"

#include <QMap>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace corvane;

namespace {

// Reads the fuzz input from the front: a length-prefixed piece at a time.
struct Input
{
    std::string_view rest;

    std::uint8_t byte()
    {
        if (rest.empty()) {
            return 0;
        }
        const auto b = static_cast<std::uint8_t>(rest.front());
        rest.remove_prefix(1);
        return b;
    }
    QString text()
    {
        const std::size_t n = std::min<std::size_t>(byte(), rest.size());
        const QString decoded = QString::fromUtf8(rest.data(), static_cast<qsizetype>(n));
        rest.remove_prefix(n);
        return decoded;
    }
};

// Keys as the program and QSettings use them: no empty part between slashes, none at either end.
bool isKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QStringLiteral("//"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // The first two bytes split the input into the file's bytes and the changes made to it.
    Input input{all};
    const std::size_t fileSize = std::min<std::size_t>(input.byte() | (input.byte() << 8), input.rest.size());
    const QByteArray file(input.rest.data(), static_cast<qsizetype>(fileSize));
    input.rest.remove_prefix(fileSize);

    std::optional<IniDocument> document = IniDocument::parse(file);
    // The packed values the store keeps read the same file the same way, and refuse what the document refuses.
    const std::optional<IniValues> packed = IniValues::read(file);
    FUZZ_CHECK(packed.has_value() == document.has_value());
    FUZZ_CHECK(!packed || packed->toMap() == document->values());
    if (!document) {
        document = IniDocument(); // refused: the store starts a new file
    } else {
        FUZZ_CHECK(document->bytes() == file);
    }
    QMap<QString, IniValue> expected = document->values();
    IniValues changed = IniValues::fromMap(expected);
    while (!input.rest.empty()) {
        const std::uint8_t kind = input.byte() % 3;
        const QString key = input.text();
        if (!isKey(key)) {
            continue;
        }
        if (kind == 0) {
            const QString text = input.text();
            document->setText(key, text);
            expected.insert(key, IniValue{IniValue::Kind::text, text});
            changed.set(key, IniValue{IniValue::Kind::text, text});
        } else if (kind == 1) {
            const auto number = static_cast<qint64>(input.byte()) * 1000003 - 77;
            document->setInteger(key, number);
            expected.insert(key, IniValue{IniValue::Kind::text, QString::number(number)});
            changed.set(key, IniValue{IniValue::Kind::text, QString::number(number)});
        } else {
            document->remove(key);
            expected.remove(key);
            changed.set(key, std::nullopt);
        }
    }
    const QByteArray written = document->bytes();
    const std::optional<IniDocument> again = IniDocument::parse(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->values() == expected);
    FUZZ_CHECK(changed.toMap() == expected);
    FUZZ_CHECK(IniValues::read(written) == changed);
    FUZZ_CHECK(again->bytes() == written);
    return 0;
}
