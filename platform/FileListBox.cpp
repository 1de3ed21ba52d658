// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListBox.h"

#include "DrivePath.h"
#include "FileSystem.h"
#include "NaturalOrder.h"
#include "Text.h"
#include "VisibleName.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

// The names of one listing, read-only, over the list's own vector. A plain vector behind a list
// model keeps a folder of a hundred thousand files cheap: no item objects, one reset per re-read.
class FileListModel : public QAbstractListModel {
public:
    FileListModel(const FileListBox& list, QObject* parent)
        : QAbstractListModel(parent)
        , m_list(list)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_list.count();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_list.count())
            return QVariant();
        return visibleName(m_list.entry(index.row())); // shown so that look-alikes differ
    }

    // Brackets a change of the names behind the model.
    template<typename Change> void reset(Change change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    const FileListBox& m_list;
};

namespace {

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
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
    , m_model(new FileListModel(*this, this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileListBox::mirrorSelection);
}

QString FileListBox::path() const
{
    return m_path;
}

Failure FileListBox::setPath(const QString& folderPath)
{
    const QString path = normalised(folderPath);
    const bool moved = path != m_path;
    m_path = path;
    Failure failure = read();
    if (moved)
        emit folderChanged();
    return failure;
}

QString FileListBox::pattern() const
{
    return m_pattern.text();
}

Failure FileListBox::setPattern(const QString& pattern)
{
    m_pattern = FilePattern(pattern);
    return read();
}

Failure FileListBox::refresh()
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

Failure FileListBox::read()
{
    // No folder yet: nothing to list, and nothing has failed.
    FolderListing listing = m_path.isEmpty() ? FolderListing{} : m_files.listFiles(m_path);
    if (listing.failure)
        listing.names.clear(); // no stale entries from the folder shown before

    // Each name is folded once, for the pattern and for the order.
    std::vector<std::pair<QString, QString>> keyed; // folded, name
    keyed.reserve(listing.names.size());
    for (QString& name : listing.names) {
        QString folded = caseFolded(name);
        if (m_pattern.matchesFolded(folded))
            keyed.emplace_back(std::move(folded), std::move(name));
    }
    m_model->reset([&] {
        m_names.clear();
        m_selected.assign(keyed.size(), 0);
        m_unordered = std::move(keyed);
    });
    if (count() > 0)
        selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
    scrollToTop();
    return listing.failure;
}

void FileListBox::putInOrder() const
{
    std::sort(m_unordered.begin(), m_unordered.end(), [](const auto& a, const auto& b) {
        const int order = naturalCompareFolded(a.first, b.first);
        return order != 0 ? order < 0 : a.second < b.second; // "A.mp3" and "a.mp3" both exist on POSIX
    });
    m_names.reserve(m_unordered.size());
    for (auto& [folded, name] : m_unordered)
        m_names.push_back(std::move(name));
    m_unordered = {}; // the folded keys are not needed again
}

void FileListBox::selectAll()
{
    // One range for the whole list: the view's own walks every row.
    if (count() == 0 || selectionMode() == QAbstractItemView::NoSelection)
        return;
    selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(count() - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void FileListBox::mirrorSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto apply = [this](const QItemSelection& ranges, char value) {
        for (const QItemSelectionRange& range : ranges) {
            const int top = std::max(range.top(), 0);
            const int bottom = std::min(range.bottom(), int(m_selected.size()) - 1);
            if (top <= bottom)
                std::fill(m_selected.begin() + top, m_selected.begin() + bottom + 1, value);
        }
    };
    apply(deselected, 0);
    apply(selected, 1);
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit keyPressed(13);
    else if (!event->text().isEmpty())
        emit keyPressed(event->text().at(0).unicode());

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
    if (const int code = buttonCode(event->button()))
        emit mouseReleased(code);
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
