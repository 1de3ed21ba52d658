// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameOrder.h"

#include "NaturalOrder.h"
#include "Text.h"

#include <algorithm>
#include <utility>

namespace {

// The first bytes of a name's sort key: bytes that compare as the natural order compares the
// folded name, a digit run as one marker ('0', between '/' and ':' as every run sorts), its length
// without leading zeros and its digits; ASCII in one byte, other code units in three. Keys that
// differ decide the order; equal ones leave it to the full comparison.
std::pair<quint64, quint64> orderPrefix(const char16_t* text, qsizetype size)
{
    unsigned char bytes[16] = {};
    int at = 0;
    const auto put = [&](unsigned value) {
        if (at < 16)
            bytes[at++] = static_cast<unsigned char>(value);
    };
    for (qsizetype i = 0; i < size && at < 16;) {
        char16_t c = text[i];
        if (isAsciiDigit(c)) {
            while (i < size && text[i] == u'0')
                ++i;
            qsizetype end = i;
            while (end < size && isAsciiDigit(text[end]))
                ++end;
            put('0');
            put(unsigned(std::min<qsizetype>(end - i, 255)));
            for (; i < end; ++i)
                put(text[i]);
            continue;
        }
        c = foldAscii(c);
        if (c < 0x80) {
            put(c);
        } else {
            put(0x80);
            put(c >> 8);
            put(c & 0xFF);
        }
        ++i;
    }
    quint64 high = 0;
    quint64 low = 0;
    for (int k = 0; k < 8; ++k) {
        high = (high << 8) | bytes[k];
        low = (low << 8) | bytes[k + 8];
    }
    return {high, low};
}

} // namespace

// The natural, case-insensitive order of names, as indexes into them. Names of ASCII only are
// folded as they are compared; the rare others are folded once, for the sort alone.
std::vector<quint32> naturalOrder(const NameList& names)
{
    const std::size_t size = std::size_t(names.size());
    // Small, so that the sort moves little and rarely needs to look at the names themselves.
    struct Key {
        quint64 high;
        quint64 low;
        quint32 index;
        quint32 folded; // where its folded copy is, for a name that is not ASCII only
    };
    constexpr quint32 none = ~quint32(0);
    std::vector<QString> folded;
    std::vector<Key> keys;
    keys.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        quint32 copy = none;
        QStringView text = names.at(qsizetype(i));
        if (!isAsciiOnly(text)) {
            copy = quint32(folded.size());
            folded.push_back(caseFolded(text.toString()));
            text = folded.back();
        }
        const auto [high, low] = orderPrefix(text.utf16(), text.size());
        keys.push_back(Key{high, low, quint32(i), copy});
    }
    const auto compared = [&](const Key& key) {
        return key.folded == none ? names.at(key.index) : QStringView(folded[key.folded]);
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const int order = naturalCompareFoldingAscii(compared(a), compared(b));
        // "A.mp3" and "a.mp3" both exist on POSIX
        return order != 0 ? order < 0 : names.at(a.index) < names.at(b.index);
    });
    folded = {};
    std::vector<quint32> order;
    order.reserve(size);
    for (const Key& key : keys)
        order.push_back(key.index);
    return order;
}
