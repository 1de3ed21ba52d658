// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileError.h"
#include "FilePattern.h"

#include <QListView>

#include <vector>

class FileListModel;
class FileSystem;
class QItemSelection;

// The file list: the files of one folder that match a pattern, in natural order, with extended
// selection. Entries change only through setPath, setPattern and refresh.
class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(FileSystem& files, QWidget* parent = nullptr);

    QString path() const;
    // Re-reads the entries before it returns; raises folderChanged() when the folder changed.
    // A folder that cannot be read leaves the list empty and returns the failure.
    Failure setPath(const QString& folderPath);

    QString pattern() const;
    // Re-reads the entries with the new pattern before it returns.
    Failure setPattern(const QString& pattern);

    Failure refresh();

    // Inline: a batch reads these once per entry of lists of a hundred thousand.
    int count() const { return int(m_selected.size()); } // one flag per entry
    QString entry(int index) const
    {
        if (index < 0 || index >= count())
            return QString();
        if (!m_unordered.empty())
            putInOrder();
        return m_names[std::size_t(index)];
    }
    bool isEntrySelected(int index) const
    {
        return index >= 0 && index < count() && m_selected[std::size_t(index)] != 0;
    }
    void setEntrySelected(int index, bool selected);
    // The entry holding the focus mark, selected or not; -1 when the list is empty.
    int listIndex() const;
    // Moves the focus mark without touching the selection; an index out of range is ignored.
    void setListIndex(int index);
    // The current entry's name; empty when there is none.
    QString fileName() const;

signals:
    // The user pressed the left button on an entry, or moved the focus mark with the keyboard.
    void entryClicked();
    void entryDoubleClicked();
    // Before the key reaches the list, for each key press that carries a character.
    void keyPressed(int characterCode); // 13 for Enter
    // After the list has handled the release.
    void mouseReleased(int button); // 1 left, 2 right, 4 middle
    void folderChanged();

public slots:
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Failure read();
    void mirrorSelection(const QItemSelection& selected, const QItemSelection& deselected);

    FileSystem& m_files;
    // A listing is put in order when its names are first read or shown, not when it is made: the
    // chains of one user action re-read a folder several times and look only at the count.
    void putInOrder() const;
    mutable std::vector<QString> m_names;
    mutable std::vector<std::pair<QString, QString>> m_unordered; // folded, name
    FileListModel* m_model;
    QString m_path;
    FilePattern m_pattern;
    std::vector<char> m_selected; // one flag per entry, kept in step with the selection model
};
