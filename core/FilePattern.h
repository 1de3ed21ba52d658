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
    // The same as matches(), without a folded copy of a name of ASCII only: for re-filtering a
    // held listing at each keystroke.
    bool matchesName(QStringView name) const;

    const QString& text() const { return m_text; }

private:
    // A part without "?" and with "*" only at its start, its end or not at all: one comparison.
    enum class Shape { Exact, Prefix, Suffix, Wildcard };
    struct Part {
        QString folded;
        Shape shape;
        QString literal; // the part without its star, for the first three shapes
    };
    QString m_text;
    std::vector<QString> m_parts; // case folded
    std::vector<Part> m_shapes;   // the same parts, sorted out by shape
    bool m_matchesAll = false;
};
