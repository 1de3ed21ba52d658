// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

// The first number of an incremental batch, read from the start box once per batch.
struct StartNumber {
    bool overflow = false; // the value does not fit a 16-bit signed integer
    int value = 1;
};

// Whether `text` (untrimmed) reads as a number in `locale`: optional sign, digits, the locale's
// decimal and group separators, blanks around it.
bool readsAsNumber(const QString& text, const QLocale& locale);

// The value of the leading number of `text`, "." as the only decimal point, stopping at the first
// character that cannot continue it; 0 when there is none.
double leadingNumber(const QString& text);

// readsAsNumber on the untrimmed text decides; the value is leadingNumber of the trimmed text,
// rounded half to even; otherwise 1.
StartNumber readStartNumber(const QString& text, const QLocale& locale = QLocale());
