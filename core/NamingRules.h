// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The naming rules of the six batch methods, each a pure function of an entry name and the
// texts the user typed. The caller reads the texts afresh for every entry.

// Lower case as the user's locale maps letters, then the first letter of every run of the letters
// a to z in upper case (A to Z).
QString properCase(const QString& name);

// Every occurrence of the first character of `from` replaced by the first character of `to`
// (removed when `to` is empty). An empty `from` matches nothing.
QString replaceChar(const QString& name, const QString& from, const QString& to);

QString prefixedName(const QString& prefix, const QString& name); // trimmed prefix + name
// Every letter in upper or lower case, as the user's locale maps them (Text.h).
QString upperName(const QString& name);
QString lowerName(const QString& name);

// The zeros put before a running number: "" above 99, "0" above 9, "00" otherwise.
QString padText(qint64 number);

// Trimmed prefix, padding, the number's decimal text and the extension (which carries its dot).
QString incrementName(const QString& prefix, const QString& pad, qint64 number, const QString& extension);
