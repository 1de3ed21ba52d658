// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <vector>

// A file list pattern: one or more wildcard patterns separated by ";", with "*" and "?",
// matched without regard to letter case. "*.*" and an empty pattern match every name.
class FilePattern {
public:
    explicit FilePattern(const QString& text = QString());

    bool matches(const QString& name) const;
    // For a name already case folded (QString::toCaseFolded), as a listing folds once per name.
    bool matchesFolded(const QString& foldedName) const;

    const QString& text() const { return m_text; }

private:
    QString m_text;
    std::vector<QString> m_parts; // case folded
    bool m_matchesAll = false;
};
