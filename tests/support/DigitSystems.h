// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <set>

namespace corvane::test {

// The digit systems a text's digits come from, each named by its zero: U+0030 for 0-9, U+0660 for the
// Arabic-Indic digits, U+09E6 for the Bengali ones… Every script's decimal digits are ten in a row from zero.
inline std::set<char32_t> digitSystems(const QString& text)
{
    std::set<char32_t> zeros;
    for (const char32_t c : text.toUcs4()) { // (code points, so digits beyond the BMP count too)
        if (QChar::isDigit(c)) {
            zeros.insert(c - static_cast<char32_t>(QChar::digitValue(c)));
        }
    }
    return zeros;
}

} // namespace corvane::test
