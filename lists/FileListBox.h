// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileListModel.h"
#include "ListBoxView.h"
#include "Result.h"

class FileSystem;

// The file list: the files of one folder that match a pattern, in natural order, with extended
// selection. Its model reads the folder and holds the entries and their selected flags; the list
// draws them and turns the user's input into its events. Entries change only through setPath,
// setPattern and refresh.
class FileListBox : public ListBoxView {
    Q_OBJECT
public:
    explicit FileListBox(FileSystem& files, QWidget* parent = nullptr);

    // What the list shows and where it comes from; a batch takes its work list from it.
    const FileListModel& listModel() const { return *m_model; }

    // The model's reading (FileListModel::setPath): each re-read selects nothing and makes the
    // first entry current.
    QString path() const { return m_model->path(); }
    Result<> setPath(const QString& folderPath) { return m_model->setPath(folderPath); }
    QString pattern() const { return m_model->pattern(); }
    Result<> setPattern(const QString& pattern) { return m_model->setPattern(pattern); }
    Result<> refresh() { return m_model->refresh(); }
    // A batch's renames in the list's folder (FileListModel::beginBatch).
    std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath) { return m_model->beginBatch(folderPath); }

    int count() const { return m_model->count(); }
    QString entry(int index) const { return index >= 0 && index < count() ? m_model->name(index) : QString(); }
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
    // The model was pointed at another folder and has read it.
    void folderChanged();

public slots:
    void selectAll() override;

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showFromTheTop();

    FileListModel* m_model;
};
