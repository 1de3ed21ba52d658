#include "FileListModel.h"

#include "NaturalOrder.h"
#include "Text.h"

#include <QItemSelection>

#include <algorithm>

namespace {

bool isAscii(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        if (units[i] >= 0x80)
            return false;
    }
    return true;
}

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
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i < size && at < 16;) {
        char16_t c = text[i];
        if (digit(c)) {
            while (i < size && text[i] == u'0')
                ++i;
            qsizetype end = i;
            while (end < size && digit(text[end]))
                ++end;
            put('0');
            put(unsigned(std::min<qsizetype>(end - i, 255)));
            for (; i < end; ++i)
                put(text[i]);
            continue;
        }
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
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

// Puts names in natural, case-insensitive order without a folded copy of each: names of ASCII
// only are folded as they are compared, the rare others folded for the sort alone.
void putInOrder(std::vector<QString>& names)
{
    const std::size_t size = names.size();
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
        const QString* text = &names[i];
        if (!isAscii(names[i])) {
            copy = quint32(folded.size());
            folded.push_back(caseFolded(names[i]));
            text = &folded.back();
        }
        const auto [high, low] = orderPrefix(reinterpret_cast<const char16_t*>(text->constData()), text->size());
        keys.push_back(Key{high, low, quint32(i), copy});
    }
    const auto compared = [&](const Key& key) {
        return QStringView(key.folded == none ? names[key.index] : folded[key.folded]);
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const int order = naturalCompareFoldingAscii(compared(a), compared(b));
        // "A.mp3" and "a.mp3" both exist on POSIX
        return order != 0 ? order < 0 : names[a.index] < names[b.index];
    });
    folded = {};

    // Each name to its place along the cycles of the permutation, without a second vector.
    std::vector<bool> placed(size, false);
    for (std::size_t start = 0; start < size; ++start) {
        if (placed[start])
            continue;
        QString held = std::move(names[start]);
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const std::size_t from = keys[at].index;
            if (from == start) {
                names[at] = std::move(held);
                break;
            }
            names[at] = std::move(names[from]);
            at = from;
        }
    }
}

} // namespace

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent)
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
    return name(index.row());
}

void FileListModel::clearNames()
{
    m_names = {};
    m_rows = {};
    m_everyName = true;
    m_selected = {};
    m_selectedCount = 0;
}

void FileListModel::setNames(std::vector<QString> names, const FilePattern& pattern)
{
    clearNames();
    m_names = std::move(names);
    putInOrder(m_names);
    filter(pattern);
}

void FileListModel::setPattern(const FilePattern& pattern)
{
    filter(pattern);
}

void FileListModel::filter(const FilePattern& pattern)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (pattern.matchesName(m_names[i]))
            rows.push_back(int(i));
    }
    m_everyName = rows.size() == m_names.size();
    if (m_everyName)
        rows = {};
    else
        rows.shrink_to_fit();
    const std::size_t count = m_everyName ? m_names.size() : rows.size();
    m_rows = std::move(rows);
    m_selected = {};
    m_selected.resize(count, 0);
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
            for (int row = top; row <= bottom; ++row) {
                if (m_selected[std::size_t(row)] != value) {
                    m_selected[std::size_t(row)] = value;
                    m_selectedCount += value ? 1 : -1;
                }
            }
        }
    };
    apply(deselected, 0);
    apply(selected, 1);
}
