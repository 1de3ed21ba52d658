// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// A file list pattern: one or more wildcard patterns separated by ";", with "*" and "?",
// matched without regard to letter case. "*.*" and an empty pattern match every name; a pattern
// ending in "." ("*.") also matches the names without an extension that its stem matches.
class FilePattern {
public:
    explicit FilePattern(const QString& text = QString());

    bool matches(const QString& name) const;
    // For a name already case folded (QString::toCaseFolded), as a listing folds once per name.
    bool matchesFolded(const QString& foldedName) const;
    // The same as matches() for a name in UTF-8, as a folder gives it, without a folded copy of a
    // name of ASCII only: for re-filtering a held listing at each keystroke.
    bool matchesUtf8(QByteArrayView name) const;
    // When every part is a star and a plain ending ("*.mp3;*.wav"), those endings, folded: a list
    // can match them against an index of its names' last characters.
    std::optional<std::vector<QString>> endings() const;

    const QString& text() const { return m_text; }

private:
    // A part without "?" and with "*" only at its start, its end or not at all: one comparison.
    enum class Shape { Exact, Prefix, Suffix, Wildcard };
    struct Part {
        QString folded;
        Shape shape;
        QString literal;                         // the part without its star, for the first three shapes
        std::optional<QString> withoutExtension; // the stem before trailing dots, if any
    };
    QString m_text;
    std::vector<Part> m_parts;
    bool m_matchesAll = false;
};
