// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QtTest>

// QCOMPARE prints a result that differs from the one expected as "ok" or the error it holds.
inline char* toString(const Result<>& result)
{
    if (result.ok())
        return qstrdup("ok");
    return QTest::toString(QStringLiteral("error %1 (%2)").arg(result.error().number).arg(result.error().description));
}

// The error number of a result, 0 for success: what a table of cases lists for each row.
template<class T> int errorNumberOf(const Result<T>& result)
{
    return result.ok() ? 0 : result.error().number;
}
