#include "FileListModel.h"

#include "NaturalOrder.h"
#include "Text.h"

#include <QItemSelection>

#include <algorithm>

namespace {

bool isAscii(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        if (units[i] >= 0x80)
            return false;
    }
    return true;
}

// Puts names in natural, case-insensitive order without a folded copy of each: names of ASCII
// only are folded as they are compared, the rare others folded once for the sort.
void putInOrder(std::vector<QString>& names)
{
    const std::size_t size = names.size();
    // Where the compared text lies and whose it is: small, so that the sort moves little.
    struct Key {
        const char16_t* text;
        quint32 length;
        quint32 index;
    };
    std::vector<QString> folded;
    std::vector<Key> keys;
    keys.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const QString* text = &names[i];
        if (!isAscii(names[i])) {
            folded.push_back(caseFolded(names[i]));
            text = nullptr;
        }
        keys.push_back(Key{text ? reinterpret_cast<const char16_t*>(text->constData()) : nullptr,
                           quint32(text ? text->size() : 0), quint32(i)});
    }
    // The folded copies are in place now: their vector no longer grows.
    for (std::size_t i = 0, next = 0; i < size && next < folded.size(); ++i) {
        if (!keys[i].text) {
            keys[i].text = reinterpret_cast<const char16_t*>(folded[next].constData());
            keys[i].length = quint32(folded[next].size());
            ++next;
        }
    }
    std::sort(keys.begin(), keys.end(), [&names](const Key& a, const Key& b) {
        const int order = naturalCompareFoldingAscii(QStringView(a.text, a.length), QStringView(b.text, b.length));
        // "A.mp3" and "a.mp3" both exist on POSIX
        return order != 0 ? order < 0 : names[a.index] < names[b.index];
    });
    folded = {};

    // Each name to its place along the cycles of the permutation, without a second vector.
    std::vector<bool> placed(size, false);
    for (std::size_t start = 0; start < size; ++start) {
        if (placed[start])
            continue;
        QString held = std::move(names[start]);
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const std::size_t from = keys[at].index;
            if (from == start) {
                names[at] = std::move(held);
                break;
            }
            names[at] = std::move(names[from]);
            at = from;
        }
    }
}

} // namespace

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return QVariant();
    return name(index.row());
}

void FileListModel::clearNames()
{
    m_names = {};
    m_rows = {};
    m_everyName = true;
    m_selected = {};
    m_selectedCount = 0;
}

void FileListModel::setNames(std::vector<QString> names, const FilePattern& pattern)
{
    clearNames();
    m_names = std::move(names);
    putInOrder(m_names);
    filter(pattern);
}

void FileListModel::setPattern(const FilePattern& pattern)
{
    filter(pattern);
}

void FileListModel::filter(const FilePattern& pattern)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (pattern.matchesName(m_names[i]))
            rows.push_back(int(i));
    }
    m_everyName = rows.size() == m_names.size();
    if (m_everyName)
        rows = {};
    else
        rows.shrink_to_fit();
    const std::size_t count = m_everyName ? m_names.size() : rows.size();
    m_rows = std::move(rows);
    m_selected = {};
    m_selected.resize(count, 0);
    m_selectedCount = 0;
}

void FileListModel::clearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), char(0));
    m_selectedCount = 0;
}

void FileListModel::followSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto apply = [this](const QItemSelection& ranges, char value) {
        for (const QItemSelectionRange& range : ranges) {
            const int top = std::max(range.top(), 0);
            const int bottom = std::min(range.bottom(), count() - 1);
            for (int row = top; row <= bottom; ++row) {
                if (m_selected[std::size_t(row)] != value) {
                    m_selected[std::size_t(row)] = value;
                    m_selectedCount += value ? 1 : -1;
                }
            }
        }
    };
    apply(deselected, 0);
    apply(selected, 1);
}
