// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileListModel.h"
#include "FilePattern.h"
#include "Result.h"

#include <QListView>

#include <memory>

class FileSystem;
class FolderWatch;

// The file list: the files of one folder that match a pattern, in natural order, with extended
// selection. Entries change only through setPath, setPattern and refresh.
class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(FileSystem& files, QWidget* parent = nullptr);

    QString path() const;
    // Each of these three shows the folder's entries anew before it returns, selecting nothing,
    // the first entry current. The folder is read again unless the file system vouches that it has
    // not changed since the names held were read, in which case they are shown as a read would.
    // Raises folderChanged() when the folder changed. A folder that cannot be read leaves the list
    // empty and returns the failure.
    Result<> setPath(const QString& folderPath);

    QString pattern() const;
    Result<> setPattern(const QString& pattern);

    Result<> refresh();

    // Inline: a batch reads these once per entry of lists of a million.
    int count() const { return m_model->count(); }
    QString entry(int index) const
    {
        return index >= 0 && index < count() ? m_model->name(index).toString() : QString();
    }
    bool isEntrySelected(int index) const { return index >= 0 && index < count() && m_model->isSelected(index); }
    int selectedCount() const { return m_model->selectedCount(); }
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
    // Before the key reaches the list, for each key press that carries a character; Enter on
    // the keypad comes as Qt::Key_Return.
    void keyPressed(Qt::Key key);
    // After the list has handled the release; left, right and middle button only.
    void mouseReleased(Qt::MouseButton button);
    void folderChanged();

public slots:
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A new path or a refresh reads the folder again unless it is known not to have changed; a
    // new pattern filters the names held. Either way nothing is selected afterwards.
    Result<> read();
    bool heldNamesAreCurrent() const;

    FileSystem& m_files;
    FileListModel* m_model;
    QString m_path;
    FilePattern m_pattern;
    QString m_readPath;                   // the folder the held names came from
    std::shared_ptr<FolderWatch> m_watch; // tells whether they still are its names
    QString m_shownPattern;               // the pattern the rows were chosen by
};
