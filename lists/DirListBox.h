// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DrivePath.h"
#include "FolderListModel.h"
#include "ListBoxView.h"
#include "Result.h"

#include <QHash>

class DriveTable;
class FileSystem;

// The folder list: the current folder's ancestors from the drive's root, then its subfolders.
// Opening an entry (double-click or Enter) makes it the current folder. Its model reads the
// folders; the list picks the drive's folder, draws the rows and opens the one asked for.
class DirListBox : public ListBoxView {
    Q_OBJECT
public:
    // What each entry of the model carries besides its name (FolderListModel).
    enum Role {
        FolderPathRole = FolderListModel::FolderPathRole,
        LevelRole = FolderListModel::LevelRole,
    };

    DirListBox(const DriveTable& drives, FileSystem& files, QWidget* parent = nullptr);

    // The current folder: "C:\Music", "C:\" at a root.
    QString path() const;
    const DrivePath& folder() const { return m_model->folder(); }
    // A folder path, or a drive text ("c:", "d: [label]"), which shows that drive's current folder:
    // the one last shown on it in this run, else the process's current folder when it lies on that
    // drive, else its root. Fails with 68 for a drive that is not ready, 76 for a missing folder.
    // A change of folder raises changed() before it returns.
    Result<> setPath(const QString& text);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DrivePath currentFolderOf(QChar letter);
    Result<> showFolder(const DrivePath& folder);
    // Makes the folder's own row the current one, in view.
    void showCurrent();
    void open(const QModelIndex& index);

    const DriveTable& m_drives;
    FileSystem& m_files;
    FolderListModel* m_model;
    QHash<QChar, DrivePath> m_lastShown; // per drive letter, this run
};
