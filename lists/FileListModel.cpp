// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListModel.h"

#include "DrivePath.h"
#include "NameOrder.h"
#include "Text.h"
#include "VisibleName.h"

#include <QItemSelection>

#include <algorithm>
#include <array>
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

FileListModel::FileListModel(FileSystem& files, QObject* parent)
    : QAbstractListModel(parent)
    , m_files(files)
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return QVariant();
    return visibleName(name(index.row())); // shown so that look-alikes differ
}

Result<> FileListModel::setPath(const QString& folderPath)
{
    const QString path = normalised(folderPath);
    const bool moved = path != m_path;
    m_path = path;
    Result<> shown = read();
    if (moved)
        emit folderChanged();
    return shown;
}

Result<> FileListModel::setPattern(const QString& pattern)
{
    m_pattern = FilePattern(pattern);
    return read();
}

Result<> FileListModel::refresh()
{
    return read();
}

bool FileListModel::heldNamesAreCurrent() const
{
    return m_watch && m_readPath == m_path && m_watch->unchanged();
}

// A new path or a refresh reads the folder again unless it is known not to have changed; a new
// pattern filters the names held. Either way nothing is selected afterwards. When the rows stay
// the same rows the model is not reset (a reset makes the view lay out every row again, a million
// of them in a large folder): the view clears its selection when told of the read.
Result<> FileListModel::read()
{
    if (heldNamesAreCurrent()) {
        Rows rows;
        const bool sameRows = m_pattern.text() == m_shownPattern || isShown(rows = matchingRows());
        m_shownPattern = m_pattern.text();
        if (sameRows) {
            clearSelection();
        } else {
            beginResetModel();
            show(std::move(rows));
            endResetModel();
        }
        emit entriesRead();
        return {};
    }

    Result<> shown;
    beginResetModel();
    // The old names go before the new ones come: a folder's names are never held twice.
    const bool large = count() > 10'000;
    clearNames();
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
    NameList otherNames = std::move(listing.otherNames);
    setNames(std::move(listing));
    m_otherNames = std::move(otherNames); // after setNames, which clears every name
    if (m_names.size() > 10'000)
        returnFreedMemory(); // what the read and its sort let go, on every thread
    m_shownPattern = m_pattern.text();
    endResetModel();
    emit entriesRead();
    return shown;
}

WorkList FileListModel::workList() const
{
    WorkList work;
    for (int row = 0; row < count(); ++row)
        work.names.appendBytes(nameBytes(row));
    work.selected = m_selected;
    return work;
}

std::unique_ptr<RenameBatch> FileListModel::beginBatch(const QString& folderPath)
{
    HeldNames held;
    if (m_watch && m_readPath == normalised(folderPath))
        held = HeldNames{&m_names, &m_otherNames, m_watch.get()};
    std::unique_ptr<RenameBatch> batch = m_files.beginBatch(folderPath, held);
    m_watch.reset();
    m_otherNames = {};
    return batch;
}

void FileListModel::clearNames()
{
    m_names = {};
    m_otherNames = {};
    m_order = {};
    m_extensions = {};
    m_rows = {};
    m_everyName = true;
    m_selected = {};
    m_selectedCount = 0;
}

void FileListModel::setNames(FolderListing listing)
{
    clearNames();
    m_names = std::move(listing.names);
    const std::size_t size = std::size_t(m_names.size());
    if (listing.order.size() == size && listing.extensions.of.size() == size) {
        m_order = std::move(listing.order);
        m_extensions = std::move(listing.extensions);
    } else {
        SortedNames sorted = NameSorter().finish(m_names);
        m_order = std::move(sorted.order);
        m_extensions = std::move(sorted.extensions);
    }
    show(matchingRows());
}

template<typename Matches> FileListModel::Rows FileListModel::rowsWhere(Matches matches) const
{
    // Every name while they all match, then a table of those that do.
    const std::size_t size = m_order.size();
    std::size_t rank = 0;
    while (rank < size && matches(m_order[rank]))
        ++rank;
    Rows rows;
    rows.everyName = rank == size;
    if (rows.everyName)
        return rows;
    rows.table.assign(m_order.begin(), m_order.begin() + std::ptrdiff_t(rank));
    for (++rank; rank < size; ++rank) {
        if (matches(m_order[rank]))
            rows.table.push_back(m_order[rank]);
    }
    return rows;
}

FileListModel::Rows FileListModel::matchingRows() const
{
    if (std::optional<Rows> rows = rowsOfExtensions())
        return *std::move(rows);
    // The names in the order they lie in memory, then the matching ones in the list's order.
    std::vector<char> matches(std::size_t(m_names.size()));
    for (std::size_t i = 0; i < matches.size(); ++i)
        matches[i] = m_pattern.matchesUtf8(m_names.bytes(qsizetype(i))) ? 1 : 0;
    return rowsWhere([&](quint32 index) { return matches[index] != 0; });
}

std::optional<FileListModel::Rows> FileListModel::rowsOfExtensions() const
{
    const std::optional<std::vector<QString>> endings = m_pattern.endings();
    if (!endings)
        return std::nullopt;
    // ".mp3" is every name whose extension is mp3: the index's kinds, which it holds in lower case.
    std::array<bool, 256> wanted{};
    for (const QString& ending : *endings) {
        if (ending.size() < 2 || ending.front() != QLatin1Char('.') || ending.indexOf(QLatin1Char('.'), 1) >= 0 ||
            !isAsciiOnly(ending))
            return std::nullopt;
        if (const std::optional<uchar> kind = m_extensions.find(ending.sliced(1).toLatin1()))
            wanted[*kind] = true;
    }
    // A name whose extension the index does not hold is judged by the pattern itself.
    return rowsWhere([&](quint32 index) {
        const uchar kind = m_extensions.of[index];
        return wanted[kind] ||
               (kind == NameExtensions::other && m_pattern.matchesUtf8(m_names.bytes(qsizetype(index))));
    });
}

bool FileListModel::isShown(const Rows& rows) const
{
    return rows.everyName == m_everyName && rows.table == m_rows;
}

void FileListModel::show(Rows rows)
{
    m_everyName = rows.everyName;
    m_rows = std::move(rows.table);
    m_selected = {};
    m_selected.resize(m_everyName ? m_order.size() : m_rows.size(), 0);
    m_selectedCount = 0;
}

void FileListModel::clearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), char(0));
    m_selectedCount = 0;
}

void FileListModel::followSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto apply = [this](const QItemSelection& ranges, char value) {
        for (const QItemSelectionRange& range : ranges) {
            const int top = std::max(range.top(), 0);
            const int bottom = std::min(range.bottom(), count() - 1);
            if (top > bottom)
                continue;
            const auto first = m_selected.begin() + top;
            const auto last = m_selected.begin() + bottom + 1;
            const int changed = int(std::count(first, last, char(value ? 0 : 1)));
            m_selectedCount += value ? changed : -changed;
            std::fill(first, last, value);
        }
    };
    apply(deselected, 0);
    apply(selected, 1);
}
