// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListBox.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

FileListBox::FileListBox(FileSystem& files, QWidget* parent)
    : ListBoxView(parent)
    , m_model(new FileListModel(files, this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, m_model, &FileListModel::followSelection);
    // Once the view and its selection model have let go of the rows read before.
    connect(m_model, &FileListModel::entriesRead, this, &FileListBox::showFromTheTop);
    connect(m_model, &FileListModel::folderChanged, this, &FileListBox::folderChanged);
}

void FileListBox::setEntrySelected(int index, bool selected)
{
    if (index < 0 || index >= count())
        return;
    selectionModel()->select(m_model->index(index),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int FileListBox::listIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileListBox::setListIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    selectionModel()->setCurrentIndex(m_model->index(index), QItemSelectionModel::NoUpdate);
}

QString FileListBox::fileName() const
{
    return entry(listIndex());
}

void FileListBox::showFromTheTop()
{
    // A read that kept the rows reset nothing: the selection made before is still the view's.
    selectionModel()->clearSelection();
    // The rows are laid out before one of them is made current: the layout looks each row up in
    // the model's table of held indexes, which is then empty and answers at once.
    executeDelayedItemsLayout();
    if (count() > 0)
        selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
    scrollToTop();
}

void FileListBox::selectAll()
{
    // One range for the whole list: the view's own walks every row.
    if (count() == 0 || selectionMode() == QAbstractItemView::NoSelection)
        return;
    selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(count() - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void FileListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // QListView's own tells a screen reader of the first row selected and the first deselected,
    // but lists every index of the selection to find them: a million for Ctrl+A, tens of
    // milliseconds and a hundred bytes a row. The ranges name those rows at once.
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection& ranges, QAccessible::Event kind) {
            if (ranges.isEmpty() || !ranges.first().isValid())
                return;
            QAccessibleEvent event(this, kind);
            event.setChild(ranges.first().top()); // no row is hidden: a row is its place
            QAccessible::updateAccessibility(&event);
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected); // past QListView's
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit keyPressed(Qt::Key_Return);
    else if (!event->text().isEmpty())
        emit keyPressed(Qt::Key(event->key()));

    const int before = listIndex();
    QListView::keyPressEvent(event);
    if (listIndex() != before && listIndex() >= 0)
        emit entryClicked();
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects and moves the focus mark: the right button's menu acts on the
    // current entry, not on the one under the pointer.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit entryClicked();
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QListView::mouseReleaseEvent(event);
    else
        event->accept();
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)
        emit mouseReleased(button);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit entryDoubleClicked();
}
