// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DrivePath.h"
#include "Result.h"

#include <QHash>
#include <QIcon>
#include <QListView>

class DriveTable;
class FileSystem;
class QStandardItemModel;

// The folder list: the current folder's ancestors from the drive's root, then its subfolders.
// Opening an entry (double-click or Enter) makes it the current folder.
class DirListBox : public QListView {
    Q_OBJECT
public:
    // What each entry of the model carries besides its name.
    enum Role {
        FolderPathRole = Qt::UserRole + 1, // the entry's folder: "C:\Music"
        LevelRole,                         // indentation steps: 0 for the root
    };

    DirListBox(const DriveTable& drives, FileSystem& files, QWidget* parent = nullptr);

    // The current folder: "C:\Music", "C:\" at a root.
    QString path() const;
    const DrivePath& folder() const { return m_current; }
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
    QIcon m_openIcon;
    QIcon m_closedIcon;
    DrivePath currentFolderOf(QChar letter);
    Result<> showFolder(const DrivePath& folder);
    void fill(const QStringList& subfolders);
    void open(const QModelIndex& index);

    const DriveTable& m_drives;
    FileSystem& m_files;
    QStandardItemModel* m_model;
    DrivePath m_current;
    QHash<QChar, DrivePath> m_lastShown; // per drive letter, this run
};
