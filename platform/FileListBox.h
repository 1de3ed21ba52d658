#pragma once

#include "FileError.h"
#include "FilePattern.h"

#include <QListView>

#include <vector>

class FileSystem;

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

    int count() const;
    QString entry(int index) const;
    bool isEntrySelected(int index) const;
    void setEntrySelected(int index, bool selected);
    // The entry holding the focus mark, selected or not; -1 when the list is empty.
    int listIndex() const;
    void setListIndex(int index);
    // The current entry's name; empty when there is none.
    QString fileName() const;

signals:
    void entryClicked();
    void entryDoubleClicked();
    void keyPressed(int characterCode); // 13 for Enter
    void mouseReleased(int button);     // 1 left, 2 right, 4 middle
    void folderChanged();
};
