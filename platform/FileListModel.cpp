// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileListModel.h"

#include "DrivePath.h"
#include "NaturalOrder.h"
#include "Text.h"
#include "VisibleName.h"

#include <QItemSelection>

#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The first bytes of a name's sort key: bytes that compare as the natural order compares the
// folded name, a digit run as one marker ('0', between '/' and ':' as every run sorts), its length
// without leading zeros and its digits; ASCII in one byte, other code units in three. Keys that
// differ decide the order; equal ones leave it to the full comparison.
std::pair<quint64, quint64> orderPrefix(const char16_t* text, qsizetype size)
{
    unsigned char bytes[16] = {};
    int at = 0;
    const auto put = [&](unsigned value) {
        if (at < 16)
            bytes[at++] = static_cast<unsigned char>(value);
    };
    for (qsizetype i = 0; i < size && at < 16;) {
        char16_t c = text[i];
        if (isAsciiDigit(c)) {
            while (i < size && text[i] == u'0')
                ++i;
            qsizetype end = i;
            while (end < size && isAsciiDigit(text[end]))
                ++end;
            put('0');
            put(unsigned(std::min<qsizetype>(end - i, 255)));
            for (; i < end; ++i)
                put(text[i]);
            continue;
        }
        c = foldAscii(c);
        if (c < 0x80) {
            put(c);
        } else {
            put(0x80);
            put(c >> 8);
            put(c & 0xFF);
        }
        ++i;
    }
    quint64 high = 0;
    quint64 low = 0;
    for (int k = 0; k < 8; ++k) {
        high = (high << 8) | bytes[k];
        low = (low << 8) | bytes[k + 8];
    }
    return {high, low};
}

// The natural, case-insensitive order of names, as indexes into them. Names of ASCII only are
// folded as they are compared; the rare others are folded once, for the sort alone.
std::vector<quint32> naturalOrder(const NameList& names)
{
    const std::size_t size = std::size_t(names.size());
    // Small, so that the sort moves little and rarely needs to look at the names themselves.
    struct Key {
        quint64 high;
        quint64 low;
        quint32 index;
        quint32 folded; // where its folded copy is, for a name that is not ASCII only
    };
    constexpr quint32 none = ~quint32(0);
    std::vector<QString> folded;
    std::vector<Key> keys;
    keys.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        quint32 copy = none;
        QStringView text = names.at(qsizetype(i));
        if (!isAsciiOnly(text)) {
            copy = quint32(folded.size());
            folded.push_back(caseFolded(text.toString()));
            text = folded.back();
        }
        const auto [high, low] = orderPrefix(text.utf16(), text.size());
        keys.push_back(Key{high, low, quint32(i), copy});
    }
    const auto compared = [&](const Key& key) {
        return key.folded == none ? names.at(key.index) : QStringView(folded[key.folded]);
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const int order = naturalCompareFoldingAscii(compared(a), compared(b));
        // "A.mp3" and "a.mp3" both exist on POSIX
        return order != 0 ? order < 0 : names.at(a.index) < names.at(b.index);
    });
    folded = {};
    std::vector<quint32> order;
    order.reserve(size);
    for (const Key& key : keys)
        order.push_back(key.index);
    return order;
}

} // namespace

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
    return visibleName(name(index.row()).toString()); // shown so that look-alikes differ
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
// pattern filters the names held. Either way nothing is selected afterwards.
Result<> FileListModel::read()
{
    Result<> shown;
    beginResetModel();
    if (heldNamesAreCurrent()) {
        if (m_pattern.text() == m_shownPattern)
            clearSelection();
        else
            filter();
    } else {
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
        setNames(std::move(listing.names));
    }
    m_shownPattern = m_pattern.text();
    endResetModel();
    emit entriesRead();
    return shown;
}

WorkList FileListModel::workList() const
{
    WorkList work;
    for (int row = 0; row < count(); ++row)
        work.names.append(name(row));
    work.selected = m_selected;
    return work;
}

void FileListModel::clearNames()
{
    m_names = {};
    m_order = {};
    m_rows = {};
    m_everyName = true;
    m_selected = {};
    m_selectedCount = 0;
}

void FileListModel::setNames(NameList names)
{
    clearNames();
    m_names = std::move(names);
    m_order = naturalOrder(m_names);
    filter();
}

void FileListModel::filter()
{
    // The names in the order they lie in memory, then the matching ones in the list's order.
    const std::size_t size = std::size_t(m_names.size());
    std::vector<char> matches(size);
    std::size_t matching = 0;
    for (std::size_t i = 0; i < size; ++i) {
        matches[i] = m_pattern.matchesName(m_names.at(qsizetype(i))) ? 1 : 0;
        matching += std::size_t(matches[i]);
    }
    m_everyName = matching == size;
    m_rows = {};
    if (!m_everyName) {
        m_rows.reserve(matching);
        for (const quint32 index : m_order) {
            if (matches[index])
                m_rows.push_back(index);
        }
    }
    m_selected = {};
    m_selected.resize(matching, 0);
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
