// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <unicode/ucol.h>

#include <algorithm>

// Names equal to the collation, ordered the way the lists promise: fewer leading zeros first,
// then by code point. Written out here, apart from the product.
inline int tieByZerosThenCodePoints(const QString& a, const QString& b)
{
    const auto zeros = [](const QString& text) {
        QList<int> counts;
        for (qsizetype i = 0; i < text.size();) {
            if (!text.at(i).isDigit()) {
                ++i;
                continue;
            }
            int leading = 0;
            bool atStart = true;
            for (; i < text.size() && text.at(i).isDigit(); ++i) {
                if (atStart && text.at(i).digitValue() == 0)
                    ++leading;
                else
                    atStart = false;
            }
            counts << leading;
        }
        return counts;
    };
    const QList<int> za = zeros(a);
    const QList<int> zb = zeros(b);
    if (za != zb)
        return std::lexicographical_compare(za.begin(), za.end(), zb.begin(), zb.end()) ? -1 : 1;
    const QList<uint> ca = a.toUcs4();
    const QList<uint> cb = b.toUcs4();
    return ca == cb ? 0 : (std::lexicographical_compare(ca.begin(), ca.end(), cb.begin(), cb.end()) ? -1 : 1);
}

// The tests' own view of ICU's numeric collation: what the desktop's file managers sort by,
// opened here as they open it, numbers by value and upper case first.
class IcuCollation {
public:
    explicit IcuCollation(const char* locale, UColAttributeValue strength = UCOL_TERTIARY)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open(locale, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_CASE_FIRST, UCOL_UPPER_FIRST, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, strength, &status);
        m_ok = U_SUCCESS(status);
    }
    ~IcuCollation() { ucol_close(m_collator); }
    bool ok() const { return m_ok; }

    // By ICU's sort keys, which are its order (ucol_strcoll can disagree with them where another
    // script's digit follows ASCII digits).
    int compare(const QString& a, const QString& b) const { return key(a).compare(key(b)); }
    QByteArray key(const QString& text) const
    {
        uint8_t key[4096];
        const int32_t length = ucol_getSortKey(m_collator, reinterpret_cast<const UChar*>(text.utf16()),
                                               int32_t(text.size()), key, sizeof key);
        return QByteArray(reinterpret_cast<const char*>(key), std::min<int32_t>(length, sizeof key));
    }
    // The names in the lists' promised order: ICU's, and where it finds two names equal, fewer
    // leading zeros first, then code points.
    QStringList sorted(QStringList names) const
    {
        std::sort(names.begin(), names.end(), [this](const QString& a, const QString& b) {
            const int byIcu = compare(a, b);
            return byIcu != 0 ? byIcu < 0 : tieByZerosThenCodePoints(a, b) < 0;
        });
        return names;
    }
    // The key up to the end of its first level.
    QByteArray primary(const QString& text) const
    {
        const QByteArray bytes = key(text);
        return bytes.left(bytes.indexOf('\x01') < 0 ? bytes.indexOf('\0') : bytes.indexOf('\x01'));
    }

private:
    UCollator* m_collator = nullptr;
    bool m_ok = false;
};
