// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

// How the lists' sort keys write a number, in the orders of NaturalOrder.h: by its value, so that
// a byte comparison of two keys orders numbers as numbers.

inline constexpr bool isAsciiDigitByte(char c)
{
    return c >= '0' && c <= '9';
}

// The bytes a number's primary weights take in ICU's sort keys when numbers collate by value
// (its numeric collation, CODAN): a lead byte for every weight, then the value, densely for up
// to seven digits, else as pairs of digits after a byte that counts them. `digits` are the
// number's digit characters without leading zeros (one zero for zero), at most 254.
template<typename Put> void putIcuNumber(const char* digits, qsizetype length, uchar lead, Put&& put)
{
    if (length <= 7) {
        int value = 0;
        for (qsizetype i = 0; i < length; ++i)
            value = value * 10 + (digits[i] - '0');
        if (value < 74) {
            put(lead);
            put(uchar(2 + value));
            return;
        }
        value -= 74;
        if (value < 40 * 254) {
            put(lead);
            put(uchar(76 + value / 254));
            put(uchar(2 + value % 254));
            return;
        }
        value -= 40 * 254;
        if (value < 16 * 254 * 254) {
            put(lead);
            put(uchar(116 + value / (254 * 254)));
            put(uchar(2 + (value / 254) % 254));
            put(uchar(2 + value % 254));
            return;
        }
    }
    const qsizetype pairs = (length + 1) / 2;
    while (length >= 2 && digits[length - 1] == '0' && digits[length - 2] == '0')
        length -= 2; // trailing pairs of zeros are left out
    qsizetype pos = length % 2 == 1 ? 1 : 2;
    int pair = length % 2 == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
    pair = 11 + 2 * pair;
    // Each weight holds the lead byte and three more: here the count and two pairs, then three.
    put(lead);
    put(uchar(128 + pairs));
    int room = 2;
    while (pos < length) {
        if (room == 1) {
            put(uchar(pair));
            put(lead);
            room = 3;
        } else {
            put(uchar(pair));
            --room;
        }
        pair = 11 + 2 * ((digits[pos] - '0') * 10 + (digits[pos + 1] - '0'));
        pos += 2;
    }
    put(uchar(pair - 1)); // the last pair one less, so that a longer number sorts after it
}

inline constexpr qsizetype longestIcuNumber = 254; // ICU splits a longer run into numbers of its own

// In the code-point order's keys, a run of digits is a marker ('0', which lies between '/' and ':'
// as every run sorts) and its value written as ICU writes numbers. A run of more than 254 digits
// (leading zeros aside) ends the key with the marker and two bytes above every number's: such runs
// are told apart by their length, in the full comparison.
inline constexpr uchar runMarker = '0';

template<typename Put> void putCodePointNumber(const char* digits, qsizetype length, Put&& put)
{
    if (length > longestIcuNumber) {
        put(runMarker);
        put(0xFF);
        put(0xFF);
        return;
    }
    putIcuNumber(digits, length, runMarker, put);
}
