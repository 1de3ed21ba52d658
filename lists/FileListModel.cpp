// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListModel.h"

#include "DrivePath.h"
#include "NameOrder.h"
#include "Text.h"
#include "VisibleName.h"

#include <QItemSelection>

#include <algorithm>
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
    setNames(std::move(listing.names), std::move(listing.order));
    m_otherNames = std::move(listing.otherNames); // after setNames, which clears every name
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
    m_tails = {};
    m_rows = {};
    m_everyName = true;
    m_selected = {};
    m_selectedCount = 0;
}

namespace {

// The last four bytes of a name as one number, the last byte lowest, ASCII letters in lower case;
// zero where the name is shorter.
quint32 tailOf(QByteArrayView name)
{
    quint32 tail = 0;
    for (qsizetype i = std::max<qsizetype>(0, name.size() - 4); i < name.size(); ++i)
        tail = tail << 8 | quint32(foldAscii(char16_t(uchar(name[i]))));
    return tail;
}

// An ending as the index holds it: its last four characters (at most), and the mask of them.
struct Tail {
    quint32 bytes = 0;
    quint32 mask = 0;
    bool whole = true; // the ending is no longer than the index holds
};

std::optional<Tail> tailOf(const QString& ending)
{
    if (ending.isEmpty() || !isAsciiOnly(ending))
        return std::nullopt;
    Tail tail;
    tail.bytes = tailOf(QByteArrayView(ending.toLatin1()));
    const qsizetype held = std::min<qsizetype>(ending.size(), 4);
    tail.mask = held == 4 ? 0xFFFFFFFFu : (quint32(1) << (8 * held)) - 1;
    tail.whole = ending.size() <= 4;
    return tail;
}

} // namespace

void FileListModel::setNames(NameList names, std::vector<quint32> order)
{
    clearNames();
    m_names = std::move(names);
    m_order = order.size() == std::size_t(m_names.size()) ? std::move(order) : naturalOrder(m_names);
    // By name first, where the names lie in order in memory, then into the list's order.
    std::vector<quint32> tails(m_order.size());
    for (std::size_t i = 0; i < tails.size(); ++i)
        tails[i] = tailOf(m_names.bytes(qsizetype(i)));
    m_tails.resize(m_order.size());
    for (std::size_t rank = 0; rank < m_order.size(); ++rank)
        m_tails[rank] = tails[m_order[rank]];
    show(matchingRows());
}

FileListModel::Rows FileListModel::matchingRows() const
{
    if (const std::optional<std::vector<QString>> endings = m_pattern.endings())
        return rowsEndingIn(*endings);
    // The names in the order they lie in memory, then the matching ones in the list's order.
    const std::size_t size = std::size_t(m_names.size());
    std::vector<char> matches(size);
    std::size_t matching = 0;
    for (std::size_t i = 0; i < size; ++i) {
        matches[i] = m_pattern.matchesUtf8(m_names.bytes(qsizetype(i))) ? 1 : 0;
        matching += std::size_t(matches[i]);
    }
    Rows rows;
    rows.everyName = matching == size;
    if (!rows.everyName && matching > 0) {
        rows.table.reserve(matching);
        for (const quint32 index : m_order) {
            if (matches[index])
                rows.table.push_back(index);
        }
    }
    return rows;
}

FileListModel::Rows FileListModel::rowsEndingIn(const std::vector<QString>& endings) const
{
    std::vector<Tail> tails;
    for (const QString& ending : endings) {
        const std::optional<Tail> tail = tailOf(ending);
        if (!tail) { // an ending beyond ASCII: matched name by name
            Rows rows;
            std::vector<quint32> table;
            for (const quint32 index : m_order) {
                if (m_pattern.matchesUtf8(m_names.bytes(qsizetype(index))))
                    table.push_back(index);
            }
            rows.everyName = table.size() == m_order.size();
            if (!rows.everyName)
                rows.table = std::move(table);
            return rows;
        }
        tails.push_back(*tail);
    }
    // A name whose last bytes are not ASCII, or an ending longer than the index, asks the
    // pattern itself; the others are decided by the index alone.
    const auto matches = [&](std::size_t rank) {
        const quint32 held = m_tails[rank];
        for (const Tail& tail : tails) {
            if ((held & tail.mask & 0x80808080u) != 0 || ((held & tail.mask) == tail.bytes && !tail.whole))
                return m_pattern.matchesUtf8(m_names.bytes(qsizetype(m_order[rank])));
            if ((held & tail.mask) == tail.bytes)
                return true;
        }
        return false;
    };
    // Every name while they all match, then a table of those that do.
    const std::size_t size = m_order.size();
    std::size_t rank = 0;
    while (rank < size && matches(rank))
        ++rank;
    Rows rows;
    rows.everyName = rank == size;
    if (rows.everyName)
        return rows;
    rows.table.assign(m_order.begin(), m_order.begin() + std::ptrdiff_t(rank));
    for (++rank; rank < size; ++rank) {
        if (matches(rank))
            rows.table.push_back(m_order[rank]);
    }
    return rows;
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
