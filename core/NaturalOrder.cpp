// SPDX-License-Identifier: GPL-3.0-or-later

#include "NaturalOrder.h"

#include "CodePointOrder.h"
#include "NumberWeights.h"
#include "Text.h"
#include "UserLocale.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <QList>
#include <QRandomGenerator>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// ICU's sort key of a text, without its end.
QByteArray sortKey(const UCollator* collator, QStringView text)
{
    QVarLengthArray<uint8_t, 256> key(256);
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    int32_t length = ucol_getSortKey(collator, units, int32_t(text.size()), key.data(), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = ucol_getSortKey(collator, units, int32_t(text.size()), key.data(), int32_t(key.size()));
    }
    return QByteArray(reinterpret_cast<const char*>(key.data()), std::max<qsizetype>(0, length - 1));
}

// The primary weights ICU gives a text: its key up to the end of the first level.
QByteArray primaryKey(const UCollator* collator, QStringView text)
{
    QByteArray key = sortKey(collator, text);
    const qsizetype separator = key.indexOf('\x01'); // 1 separates the levels
    if (separator >= 0)
        key.truncate(separator);
    return key;
}

UCollator* openCollator(const QByteArray& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.constData(), &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status); // Unicode's root collation
    }
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_CASE_FIRST, UCOL_UPPER_FIRST, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_TERTIARY, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

UCollator* primaryOnly(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* primary = ucol_clone(collator, &status);
    ucol_setAttribute(primary, UCOL_STRENGTH, UCOL_PRIMARY, &status);
    if (U_FAILURE(status)) {
        ucol_close(primary);
        return nullptr;
    }
    return primary;
}

constexpr bool isQuickByte(char c)
{
    return c >= 0x20 && c <= 0x7E; // printable ASCII; the control characters are ICU's to weigh
}

} // namespace

const NaturalOrder& NaturalOrder::user()
{
    // One order for each locale the environment names, made once and kept: a list or a thread
    // that holds one keeps it whatever comes later.
    static std::mutex mutex;
    static std::map<QByteArray, std::unique_ptr<NaturalOrder>> made;
    const QByteArray locale = userLocale(LocaleCategory::Collation);
    const std::lock_guard lock(mutex);
    std::unique_ptr<NaturalOrder>& order = made[locale];
    if (!order)
        order = std::make_unique<NaturalOrder>(locale);
    return *order;
}

NaturalOrder::NaturalOrder(QByteArrayView locale)
    : m_locale(icuLocaleName(locale))
{
    if (m_locale.isEmpty())
        return;
    m_full = openCollator(m_locale);
    m_primary = m_full ? primaryOnly(m_full) : nullptr;
    if (!m_primary) {
        // ICU cannot collate here: code-point order rather than none.
        ucol_close(m_full);
        m_full = nullptr;
        m_locale.clear();
        return;
    }
    m_quick = checkQuickKeys();
}

NaturalOrder::~NaturalOrder()
{
    ucol_close(m_primary);
    ucol_close(m_full);
}

// The table of ASCII weights, and whether it gives ICU's keys: each printable character one
// weight of its own, written the same whatever stands beside it, no contraction or context among
// them, and numbers written as putIcuNumber writes them. Checked on one text that holds every
// pair of characters side by side and one that holds numbers of every kind, in a few tenths of a
// millisecond.
bool NaturalOrder::checkQuickKeys()
{
    // Contractions of the locale's own ("aa", "ch", "c'h"); Unicode's root collation has none among
    // ASCII characters.
    UErrorCode status = U_ZERO_ERROR;
    USet* tailored = ucol_getTailoredSet(m_full, &status);
    bool asciiContraction = false;
    for (int32_t i = 0, count = uset_getItemCount(tailored); i < count && U_SUCCESS(status); ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        const int32_t length = uset_getItem(tailored, i, &start, &end, text, 64, &status);
        bool ascii = length > 0;
        for (int32_t k = 0; k < length && ascii; ++k)
            ascii = text[k] < 0x80 && isQuickByte(char(text[k]));
        asciiContraction = asciiContraction || ascii;
    }
    uset_close(tailored);
    if (U_FAILURE(status) || asciiContraction)
        return false;

    QByteArray pairs;
    for (char c = 0x20; c <= 0x7E; ++c) {
        if (isAsciiDigitByte(c))
            continue;
        const QByteArray key = primaryKey(m_primary, QString(QLatin1Char(c)));
        if (key.isEmpty() || key.size() > 3)
            return false;
        Weight& weight = m_weights[std::size_t(c)];
        weight.length = uchar(key.size());
        std::copy(key.begin(), key.end(), weight.bytes.begin());
        for (char next = 0x20; next <= 0x7E; ++next) {
            if (!isAsciiDigitByte(next))
                pairs += QByteArray(1, c) + next;
        }
        pairs += QByteArray(1, c) + "7" + c + "12345678" + c + "90";
    }
    const QByteArray zero = primaryKey(m_primary, u"0");
    if (zero.size() != 2 || uchar(zero[1]) != 2)
        return false;
    m_numberLead = uchar(zero[0]);

    // Numbers at each of the encoding's limits, long ones, and with leading zeros.
    QList<QByteArray> numbers{"0",
                              "00",
                              "007",
                              "73",
                              "74",
                              "10233",
                              "10234",
                              "1042489",
                              "1042490",
                              "9999999",
                              "10000000",
                              "123456789012345678901234567890",
                              QByteArray(254, '9'),
                              QByteArray(253, '1'),
                              "1" + QByteArray(200, '0'),
                              "000" + QByteArray(254, '5')};
    for (int value = 0; value < 1200; value += 7)
        numbers << QByteArray::number(value);
    QRandomGenerator random(1);
    for (int i = 0; i < 300; ++i) {
        QByteArray digits;
        for (int length = 1 + int(random.bounded(longestIcuNumber)); length > 0; --length)
            digits += char('0' + random.bounded(10));
        numbers << digits;
    }
    QByteArray numbered;
    for (const QByteArray& number : numbers)
        numbered += "a " + number + ".b";

    const auto agrees = [this](const QByteArray& text) {
        QByteArray quick(text.size() * 4 + 64, '\0');
        quickKey(text, 0, reinterpret_cast<uchar*>(quick.data()), quick.size());
        quick.truncate(qstrnlen(quick.constData(), quick.size()));
        return quick == primaryKey(m_primary, QString::fromLatin1(text));
    };
    return agrees(pairs) && agrees(numbered);
}

int NaturalOrder::tieBreak(QStringView a, QStringView b) const
{
    const auto zerosA = leadingZerosOfRuns(a);
    const auto zerosB = leadingZerosOfRuns(b);
    if (const auto [at, bt] = std::mismatch(zerosA.begin(), zerosA.end(), zerosB.begin(), zerosB.end());
        at != zerosA.end() && bt != zerosB.end())
        return *at < *bt ? -1 : 1;
    if (zerosA.size() != zerosB.size())
        return sign(zerosA.size() - zerosB.size());
    return compareCodePoints(a, b);
}

int NaturalOrder::compare(QStringView a, QStringView b) const
{
    if (!m_full)
        return compareCodePointOrder(a, b);
    // By sort keys, not ucol_strcoll: where a digit of another script follows ASCII digits, ICU's
    // comparison skips the equal ASCII digits and reads the rest as another number, which
    // disagrees with its keys and leaves no order at all.
    const int byKeys = sign(sortKey(m_full, a).compare(sortKey(m_full, b)));
    return byKeys != 0 ? byKeys : tieBreak(a, b);
}

int NaturalOrder::compareUtf8(QByteArrayView a, QByteArrayView b) const
{
    return compare(QString::fromUtf8(a), QString::fromUtf8(b));
}

bool NaturalOrder::hasQuickKey(QByteArrayView name) const
{
    const char* bytes = name.data();
    const qsizetype size = name.size();
    if (!m_full)
        return isAsciiBytes(name);
    if (!m_quick)
        return false;
    for (qsizetype i = 0; i < size;) {
        if (!isQuickByte(bytes[i]))
            return false;
        if (!isAsciiDigitByte(bytes[i])) {
            ++i;
            continue;
        }
        qsizetype start = i;
        while (i < size && isAsciiDigitByte(bytes[i]))
            ++i;
        while (start < i - 1 && bytes[start] == '0')
            ++start;
        if (i - start > longestIcuNumber)
            return false;
    }
    return true;
}

void NaturalOrder::quickKey(QByteArrayView name, qsizetype from, uchar* out, qsizetype count) const
{
    // The key from its start to the part asked, in a buffer that a step checks once: a character
    // writes three bytes at most, a number of up to 254 digits about twice as many as it has.
    const qsizetype wanted = from + count;
    QVarLengthArray<uchar, 96> key(std::max<qsizetype>(96, wanted + 4));
    qsizetype size = 0;
    const auto put = [&](uchar value) { key.data()[size++] = value; };
    const auto room = [&](qsizetype more) {
        if (size + more > key.size())
            key.resize(size + more);
    };
    const char* bytes = name.data();
    const qsizetype length = name.size();
    for (qsizetype i = 0; i < length && size < wanted;) {
        const char c = bytes[i];
        if (!isAsciiDigitByte(c)) {
            room(3);
            if (!m_full) {
                put(uchar(foldAscii(char16_t(uchar(c)))));
            } else {
                const Weight& weight = m_weights[std::size_t(uchar(c))];
                for (uchar k = 0; k < weight.length; ++k)
                    put(weight.bytes[k]);
            }
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < length && isAsciiDigitByte(bytes[end]))
            ++end;
        while (i < end - 1 && bytes[i] == '0')
            ++i;
        room(2 * (end - i) + 8);
        if (!m_full) {
            putCodePointNumber(bytes + i, end - i, put);
            if (end - i > longestIcuNumber)
                break;
        } else {
            putIcuNumber(bytes + i, end - i, m_numberLead, put);
        }
        i = end;
    }
    const qsizetype copied = std::clamp<qsizetype>(size - from, 0, count);
    if (copied > 0)
        std::memcpy(out, key.data() + from, std::size_t(copied));
    std::fill(out + copied, out + count, uchar(0));
}

void NaturalOrder::appendKey(QByteArrayView name, QByteArray& key) const
{
    const QString text = QString::fromUtf8(name);
    if (!m_full) {
        appendCodePointKey(caseFolded(text), key);
        return;
    }
    key.append(primaryKey(m_primary, text));
}
