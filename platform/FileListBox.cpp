// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListBox.h"

#include "DrivePath.h"
#include "FileSystem.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The allocator keeps the pages of a million freed names for itself unless asked to give them back.
void returnFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// Path texts name the same folder when they parse to the same path ("c:\Music\" and "C:\Music").
QString normalised(const QString& folderPath)
{
    const auto parsed = parseDrivePath(folderPath);
    return parsed ? parsed->text() : folderPath;
}

} // namespace

FileListBox::FileListBox(FileSystem& files, QWidget* parent)
    : QListView(parent)
    , m_files(files)
    , m_model(new FileListModel(this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, m_model, &FileListModel::followSelection);
}

QString FileListBox::path() const
{
    return m_path;
}

Result<> FileListBox::setPath(const QString& folderPath)
{
    const QString path = normalised(folderPath);
    const bool moved = path != m_path;
    m_path = path;
    Result<> shown = read();
    if (moved)
        emit folderChanged();
    return shown;
}

QString FileListBox::pattern() const
{
    return m_pattern.text();
}

Result<> FileListBox::setPattern(const QString& pattern)
{
    m_pattern = FilePattern(pattern);
    return read();
}

Result<> FileListBox::refresh()
{
    return read();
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

bool FileListBox::heldNamesAreCurrent() const
{
    return m_watch && m_readPath == m_path && m_watch->unchanged();
}

Result<> FileListBox::read()
{
    Result<> shown;
    m_model->reset([&] {
        if (heldNamesAreCurrent()) {
            if (m_pattern.text() == m_shownPattern)
                m_model->clearSelection();
            else
                m_model->setPattern(m_pattern);
            m_shownPattern = m_pattern.text();
            return;
        }
        // The old names go before the new ones come: a folder's names are never held twice.
        const bool large = m_model->count() > 10'000;
        m_model->clearNames();
        m_watch.reset();
        if (large)
            returnFreedMemory();
        // No folder yet: nothing to list, and nothing has failed.
        Result<FolderListing> listed = m_path.isEmpty() ? FolderListing{} : m_files.listFiles(m_path);
        FolderListing listing; // no stale entries from the folder shown before when the read fails
        if (listed)
            listing = *std::move(listed);
        else
            shown = listed.error();
        m_readPath = m_path;
        m_watch = std::move(listing.watch);
        m_model->setNames(std::move(listing.names), m_pattern);
        m_shownPattern = m_pattern.text();
    });
    if (count() > 0)
        selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
    scrollToTop();
    return shown;
}

void FileListBox::selectAll()
{
    // One range for the whole list: the view's own walks every row.
    if (count() == 0 || selectionMode() == QAbstractItemView::NoSelection)
        return;
    selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(count() - 1)),
                             QItemSelectionModel::ClearAndSelect);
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
