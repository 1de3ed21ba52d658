// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>

struct UCollator;

// The lists' order of names, as the desktop's file managers order a folder (Dolphin through
// QCollator, Nautilus and Thunar through GLib's file name keys): the locale's collation, ICU's,
// with numbers compared by value in the digits of every script (track2 before track10, chapter٢
// before chapter١٠), upper case first where names differ in letter case alone. The C and POSIX
// locales keep code-point order: letters by their case-folded code point, numbers by value.
// Names still equal (7, 07 and 007; an accent composed and decomposed) are told apart by their
// leading zeros, fewer first, and at last by their code points, so that the order is total.
//
// A million names are sorted by keys (NameOrder.h): byte strings that compare as the
// collation's first level does (ICU's primary weights; the case-folded text in code-point
// order), so that names whose keys differ are in order and compare() tells apart those whose
// keys are equal. Most names are plain printable ASCII; for those a table gives the key, part by
// part and without a buffer, byte for byte as ICU writes it, wherever the locale's collation of
// ASCII is such a table (no contraction among ASCII letters, as Danish "aa" or Czech "ch" are).
// That is checked against ICU when the order is made; where it fails, ICU makes every key.
class NaturalOrder {
public:
    // The user's order: LC_ALL, else LC_COLLATE, else LANG. Made on first use of each locale.
    static const NaturalOrder& user();
    // The order of a locale named as POSIX names them ("de_DE.UTF-8", "C"). A locale ICU does
    // not know orders as its language does, or as Unicode's root collation.
    explicit NaturalOrder(QByteArrayView locale);
    ~NaturalOrder();
    NaturalOrder(const NaturalOrder&) = delete;
    NaturalOrder& operator=(const NaturalOrder&) = delete;

    // ICU's locale of the collation ("de_DE"); empty for code-point order.
    const QByteArray& collationLocale() const { return m_locale; }
    bool isCodePointOrder() const { return m_full == nullptr; }
    // Whether printable ASCII names take their keys from the table.
    bool hasQuickKeys() const { return m_quick; }

    // Below 0, 0 or above 0 as `a` comes before, is, or comes after `b`: names as text, or in
    // the UTF-8 a folder gives them. Safe on any thread.
    int compare(QStringView a, QStringView b) const;
    int compareUtf8(QByteArrayView a, QByteArrayView b) const;

    // Whether a name's key comes from the table, part by part (quickKey), rather than whole from
    // the collation (appendKey).
    bool hasQuickKey(QByteArrayView name) const;
    // Bytes [from, from + count) of a name's quick key; zero past its end.
    void quickKey(QByteArrayView name, qsizetype from, uchar* out, qsizetype count) const;
    // The whole key of any name, appended to `key`. Safe on any thread.
    void appendKey(QByteArrayView name, QByteArray& key) const;

private:
    struct Weight {
        uchar length = 0;
        std::array<uchar, 3> bytes{};
    };
    bool checkQuickKeys();
    int tieBreak(QStringView a, QStringView b) const;

    QByteArray m_locale;
    UCollator* m_full = nullptr;    // every level: what compare() asks
    UCollator* m_primary = nullptr; // the first level alone: the keys
    bool m_quick = false;
    uchar m_numberLead = 0; // the first byte of every number's primary weights
    std::array<Weight, 128> m_weights{};
};
