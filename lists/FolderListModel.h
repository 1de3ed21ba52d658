// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DrivePath.h"
#include "FileSystem.h"
#include "Result.h"

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

// What the folder list shows: the folder's ancestors from its drive's root down to it, then its
// subfolders, read through the file system as the file list reads its files and in the same
// natural order. The view draws the rows; the model loads.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What each row carries besides its name.
    enum Role {
        FolderPathRole = Qt::UserRole + 1, // the row's folder: "C:\Music"
        LevelRole,                         // indentation steps: 0 for the root
    };

    explicit FolderListModel(FileSystem& files, QObject* parent = nullptr);

    // The pictures of an open folder (the ancestors) and of a closed one (the subfolders).
    void setIcons(QIcon open, QIcon closed);

    // Reads `folder`'s subfolders and shows them below its ancestors. A folder that cannot be
    // read leaves the rows as they were and returns the failure.
    Result<> read(const DrivePath& folder);
    // Shows `folder` and its ancestors alone: where the list stands when it cannot be read.
    void showAlone(const DrivePath& folder);

    const DrivePath& folder() const { return m_folder; }
    // The row of the folder itself, the last of its ancestors.
    int folderRow() const { return int(m_folder.parts.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void show(const DrivePath& folder, FolderListing listing);
    int ancestorCount() const { return folderRow() + 1; }
    QString nameAt(int row) const;
    DrivePath folderAt(int row) const;

    FileSystem& m_files;
    QIcon m_openIcon;
    QIcon m_closedIcon;
    DrivePath m_folder;
    NameList m_subfolders;
    std::vector<quint32> m_order; // the indexes of m_subfolders in natural order
};
