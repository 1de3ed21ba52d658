// SPDX-License-Identifier: GPL-3.0-or-later

#include "FolderListModel.h"

#include "NameOrder.h"
#include "VisibleName.h"

// Lays out one folder as a flat list: a row for each step from the drive's root down to it, then
// its subfolders. Both read and showAlone end in show, which swaps folder, names and order inside
// one model reset. Nothing else is kept per row: data works out name, path and level from the row
// number and ancestorCount().
FolderListModel::FolderListModel(FileSystem& files, QObject* parent)
    : QAbstractListModel(parent)
    , m_files(files)
{
}

void FolderListModel::setIcons(QIcon open, QIcon closed)
{
    m_openIcon = std::move(open);
    m_closedIcon = std::move(closed);
}

Result<> FolderListModel::read(const DrivePath& folder)
{
    Result<FolderListing> listing = m_files.listFolders(folder.text());
    if (!listing)
        return listing.error();
    show(folder, *std::move(listing));
    return {};
}

void FolderListModel::showAlone(const DrivePath& folder)
{
    show(folder, FolderListing{});
}

void FolderListModel::show(const DrivePath& folder, FolderListing listing)
{
    beginResetModel();
    m_folder = folder;
    m_subfolders = std::move(listing.names);
    // Runs after the names have moved in, as it compares with their count: an order of another
    // length could not index them, so one is made here.
    m_order = listing.order.size() == std::size_t(m_subfolders.size()) ? std::move(listing.order)
                                                                       : naturalOrder(m_subfolders);
    endResetModel();
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ancestorCount() + int(m_order.size());
}

QString FolderListModel::nameAt(int row) const
{
    if (row == 0)
        return DrivePath{m_folder.drive, {}}.text();
    if (row < ancestorCount())
        return m_folder.parts.at(row - 1);
    // With "C:\Music" shown, ancestorCount() is 2, so row 2 is the first subfolder, m_order[0].
    return m_subfolders[qsizetype(m_order[std::size_t(row - ancestorCount())])];
}

DrivePath FolderListModel::folderAt(int row) const
{
    if (row >= ancestorCount())
        return m_folder.child(nameAt(row));
    DrivePath ancestor{m_folder.drive, {}};
    for (int part = 0; part < row; ++part)
        ancestor = ancestor.child(m_folder.parts.at(part));
    return ancestor;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return visibleName(nameAt(row)); // shown so that look-alikes differ
    case Qt::DecorationRole:
        return row < ancestorCount() ? m_openIcon : m_closedIcon;
    case FolderPathRole:
        return folderAt(row).text();
    case LevelRole:
        // Subfolders share one level: under "C:\Music", rows 2, 3 and on give 2, one step past the
        // folder's own 1.
        return std::min(row, ancestorCount());
    default:
        return QVariant();
    }
}
