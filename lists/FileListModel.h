// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FilePattern.h"
#include "FileSystem.h"
#include "WorkList.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>
#include <vector>

class QItemSelection;

// What the file list shows, and where it comes from: the folder and the pattern, the folder's
// files read through the file system, the watch that tells whether they are still its files,
// their natural order, the rows that match the pattern and which rows are selected. The view
// draws the rows and the user's selection; the model loads.
//
// The names stay packed as read, in the folder's bytes, with their order and extensions beside
// them as the read made them; a change of pattern filters the names held, without a new read. A plain vector behind a
// list model keeps a folder of a million files cheap: no item objects, one reset per change of rows and none for a read
// that keeps them.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(FileSystem& files, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Without the base's virtual calls: the view asks for every row's index at each layout.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override
    {
        return row >= 0 && row < count() && column == 0 && !parent.isValid() ? createIndex(row, 0) : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role) const override;

    QString path() const { return m_path; }
    // Each of these three reads the entries anew before it returns, selecting nothing. The folder
    // is read again unless its watch vouches that it has not changed since the names held were
    // read, in which case they are shown as a read would show them. setPath raises
    // folderChanged() when the folder is another one. A folder that cannot be read leaves the
    // list empty and returns the failure.
    Result<> setPath(const QString& folderPath);
    QString pattern() const { return m_pattern.text(); }
    Result<> setPattern(const QString& pattern);
    Result<> refresh();

    // Inline: the view and the count read these once per row of lists of a million.
    int count() const { return int(m_selected.size()); }
    QString name(int row) const { return m_names[nameIndex(row)]; }
    // A row's name in the UTF-8 its folder gave.
    QByteArrayView nameBytes(int row) const { return m_names.bytes(nameIndex(row)); }
    bool isSelected(int row) const { return m_selected[std::size_t(row)] != 0; }
    int selectedCount() const { return m_selectedCount; }
    // Every row's name in the list's order, with its selected flag, as one value.
    WorkList workList() const;
    // The rename engine's batch in `folderPath`, given every name of the folder as held here when
    // it is the folder these names came from. The names held are no longer vouched for: the batch
    // changes the folder, and the file system ends its watches on it. The next read reads again.
    std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath);

    // Follows the view's selection model: the flags are what the batch and the count read.
    void followSelection(const QItemSelection& selected, const QItemSelection& deselected);

signals:
    // The entries were read anew: none is selected. Before folderChanged().
    void entriesRead();
    void folderChanged();

private:
    qsizetype nameIndex(int row) const
    {
        return qsizetype(m_everyName ? m_order[std::size_t(row)] : m_rows[std::size_t(row)]);
    }
    Result<> read();
    bool heldNamesAreCurrent() const;
    // Drops the names held, so that a new read does not find them still there.
    void clearNames();
    // Takes a folder's names with their order and extensions (made here when the listing brings
    // none) and shows those matching the pattern.
    void setNames(FolderListing listing);
    // The rows of the held names that match the pattern: every name in order, or a table.
    struct Rows {
        bool everyName = true;
        std::vector<quint32> table;
    };
    Rows matchingRows() const;
    // The same for a pattern of extensions ("*.mp3;*.wav"): by the index of the names' extensions.
    std::optional<Rows> rowsOfExtensions() const;
    // The rows of the names, in order, for which `matches` (of a name's index) holds.
    template<typename Matches> Rows rowsWhere(Matches matches) const;
    bool isShown(const Rows& rows) const;
    // Shows those rows, selecting none.
    void show(Rows rows);
    void clearSelection();

    FileSystem& m_files;
    QString m_path;
    FilePattern m_pattern;
    QString m_readPath;                   // the folder the held names came from
    std::shared_ptr<FolderWatch> m_watch; // tells whether they still are its names
    QString m_shownPattern;               // the pattern the rows were chosen by

    NameList m_names;             // the whole folder, as read
    NameList m_otherNames;        // its entries that are not files, while the watch vouches
    std::vector<quint32> m_order; // the indexes of m_names in natural order
    NameExtensions m_extensions;  // what a pattern of extensions is matched by at each keystroke
    bool m_everyName = true;      // every name is a row, in m_order: no row table needed
    std::vector<quint32> m_rows;  // otherwise: the index in m_names of each row
    std::vector<char> m_selected; // one flag per row
    int m_selectedCount = 0;
};
