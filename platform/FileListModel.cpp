// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListModel.h"

#include "NameOrder.h"
#include "VisibleName.h"

#include <QItemSelection>

#include <algorithm>

// Holds one folder's names and turns them into rows for the view. Names, natural order and pattern
// matches are kept apart, so a new pattern reruns only the filter over the names and order already
// held. Rows are indexes into the names, and the selected flags, one per row, also define the row
// count. Changes to the rows belong inside reset(), since nothing here notifies the view itself.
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
    return visibleName(name(index.row()).toString()); // shown so that look-alikes differ
}

void FileListModel::clearNames()
{
    m_names = {};
    m_order = {};
    m_rows = {};
    m_everyName = true;
    m_selected = {};
    m_selectedCount = 0;
}

void FileListModel::setNames(NameList names, const FilePattern& pattern)
{
    clearNames();
    m_names = std::move(names);
    // Must follow the move: the order consists of indexes into m_names.
    m_order = naturalOrder(m_names);
    filter(pattern);
}

void FileListModel::setPattern(const FilePattern& pattern)
{
    filter(pattern);
}

void FileListModel::filter(const FilePattern& pattern)
{
    // The names in the order they lie in memory, then the matching ones in the list's order.
    const std::size_t size = std::size_t(m_names.size());
    std::vector<char> matches(size);
    std::size_t matching = 0;
    for (std::size_t i = 0; i < size; ++i) {
        matches[i] = pattern.matchesName(m_names.at(qsizetype(i))) ? 1 : 0;
        matching += std::size_t(matches[i]);
    }
    // Also true for an empty folder (0 == 0). name() then reads m_order, so m_rows stays empty.
    m_everyName = matching == size;
    m_rows = {};
    if (!m_everyName) {
        m_rows.reserve(matching);
        // Walking m_order keeps the rows sorted: with names b, c, a the order is 2, 0, 1; if only
        // b and a match, the rows become 2, 0.
        for (const quint32 index : m_order) {
            if (matches[index])
                m_rows.push_back(index);
        }
    }
    m_selected = {};
    // This sets the row count too, as count() is the size of this vector.
    m_selected.resize(matching, 0);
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
            // Clamped to the rows held; an empty range (-1 to -1) becomes 0 to -1 and is skipped.
            const int bottom = std::min(range.bottom(), count() - 1);
            if (top > bottom)
                continue;
            const auto first = m_selected.begin() + top;
            const auto last = m_selected.begin() + bottom + 1;
            // Counts only flags about to flip: selecting rows 2 to 4 with row 3 already set adds
            // 2, not 3.
            const int changed = int(std::count(first, last, char(value ? 0 : 1)));
            m_selectedCount += value ? changed : -changed;
            std::fill(first, last, value);
        }
    };
    // Deselection goes first, so a row in both selections ends up selected.
    apply(deselected, 0);
    apply(selected, 1);
}
