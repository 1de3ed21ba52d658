// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FilePattern.h"
#include "FileSystem.h"

#include <QAbstractListModel>

#include <vector>

class QItemSelection;

// What the file list shows: every file of its folder in natural order, the rows that match the
// pattern, and which rows are selected. The names stay packed as read, with their order beside
// them; a change of pattern filters the names held, without a new read. A plain vector behind a list model keeps a
// folder of a million files cheap: no item objects, one reset per change.
class FileListModel : public QAbstractListModel {
public:
    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Inline: a batch reads these once per row of lists of a million.
    int count() const { return int(m_selected.size()); }
    QStringView name(int row) const
    {
        return m_names.at(m_everyName ? m_order[std::size_t(row)] : m_rows[std::size_t(row)]);
    }
    bool isSelected(int row) const { return m_selected[std::size_t(row)] != 0; }
    int selectedCount() const { return m_selectedCount; }

    // Drops the names held, so that a new read does not find them still there.
    void clearNames();
    // Takes a folder's names in any order, puts them in order and shows those matching `pattern`.
    void setNames(NameList names, const FilePattern& pattern);
    // Shows the held names that match `pattern`. Either call selects nothing.
    void setPattern(const FilePattern& pattern);
    // Selects nothing, keeping the rows.
    void clearSelection();
    // Follows the view's selection model: the flags are what the batch and the count read.
    void followSelection(const QItemSelection& selected, const QItemSelection& deselected);

    // Brackets any of the changes above.
    template<typename Change> void reset(Change change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    void filter(const FilePattern& pattern);

    NameList m_names;             // the whole folder, as read
    std::vector<quint32> m_order; // the indexes of m_names in natural order
    bool m_everyName = true;      // every name is a row, in m_order: no row table needed
    std::vector<quint32> m_rows;  // otherwise: the index in m_names of each row
    std::vector<char> m_selected; // one flag per row
    int m_selectedCount = 0;
};
