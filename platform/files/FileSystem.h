// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NameExtensions.h"
#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <iterator>
#include <memory>
#include <vector>

// Names packed one after the other in one buffer, in the bytes the host gave them: UTF-8, one byte
// a character for ASCII names, which most are. A folder of a million files costs two allocations
// instead of a million, half the memory of UTF-16, and a scan of its names reads memory in order.
// Only names the drive-letter form carries are held (HostNames.h), so each name's bytes are the
// UTF-8 of its text and back.
class NameList {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool empty() const { return m_ends.empty(); }
    // A name's bytes as the host holds them.
    QByteArrayView bytes(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : qsizetype(m_ends[std::size_t(i) - 1]);
        return QByteArrayView(m_text.constData() + start, qsizetype(m_ends[std::size_t(i)]) - start);
    }
    // A name as text.
    QString operator[](qsizetype i) const { return QString::fromUtf8(bytes(i)); }

    // Room for `count` names of `bytes` bytes in all, so that a large folder's names are not
    // copied each time the buffer grows. Room never written takes no memory.
    void reserve(qsizetype bytes, qsizetype count)
    {
        m_text.reserve(bytes);
        m_ends.reserve(std::size_t(count));
    }

    void append(QStringView name) { appendBytes(name.toUtf8()); }
    // The host's bytes of a name the drive-letter form carries.
    void appendBytes(QByteArrayView name)
    {
        m_text.append(name);
        m_ends.push_back(quint32(m_text.size()));
    }

    // Names [first, last) of another list, in one copy.
    void appendFrom(const NameList& other, qsizetype first, qsizetype last)
    {
        if (first >= last)
            return;
        const quint32 start = first == 0 ? 0 : other.m_ends[std::size_t(first) - 1];
        const quint32 shift = quint32(m_text.size()) - start;
        m_text.append(other.m_text.constData() + start, qsizetype(other.m_ends[std::size_t(last) - 1] - start));
        m_ends.reserve(m_ends.size() + std::size_t(last - first));
        for (qsizetype i = first; i < last; ++i)
            m_ends.push_back(other.m_ends[std::size_t(i)] + shift);
    }

    // Reads as a sequence of QString, for the callers that want copies.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        const_iterator(const NameList* list, qsizetype i)
            : m_list(list)
            , m_i(i)
        {
        }
        QString operator*() const { return (*m_list)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_i == b.m_i; }

    private:
        const NameList* m_list;
        qsizetype m_i;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    QByteArray m_text;
    std::vector<quint32> m_ends; // where each name ends in m_text
};

// Tells whether a folder read earlier would still read the same.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // True only when the file system knows that no entry was added, removed or renamed since
    // the read, and that the path still names the folder that was read; false when in doubt.
    virtual bool unchanged() = 0;
};

// Names read from one folder.
struct FolderListing {
    NameList names;
    // The indexes of `names` in the lists' natural order (NameOrder.h), and their extensions, when
    // the reader made them as it read; empty when it did not, and the list makes them itself.
    std::vector<quint32> order;
    NameExtensions extensions;
    // Set when the file system can tell later that a new read would give the same names; a
    // listing without one must be read again every time.
    std::shared_ptr<FolderWatch> watch;
    // A listing of files with a watch: the names of the folder's other entries (its subfolders,
    // devices, sockets, pipes), so that with `names` it holds every name of the folder.
    NameList otherNames;
};

// Every name of one folder as a list holds them, and the watch that tells whether they are still
// the folder's: a batch in that folder takes them for its look-ups instead of reading the folder
// again, and only while the watch vouches for them. Empty: the batch reads the folder itself.
struct HeldNames {
    const NameList* files = nullptr;
    const NameList* others = nullptr;
    FolderWatch* watch = nullptr;
};

// The renames of one batch inside one folder. Each pair follows the rules of FileSystem::rename for
// the folder's path, a backslash and the name; a name holding a separator names another folder.
// Made on the window's thread, it renames and finishes on the batch's own thread (and so does
// FileSystem::rename, for the default batch), and is destroyed on the window's thread again.
class RenameBatch {
public:
    virtual ~RenameBatch() = default;
    virtual Result<> rename(const QString& oldName, const QString& newName) = 0;
    // Once every rename has been made: what the batch checks in one go rather than per rename
    // (that each change of letter case took on the volume). Renames already made stay made.
    virtual Result<> finish() { return {}; }
};

// The file operations the program performs, on drive-letter paths. An interface so that tests
// can wrap the real one and inject the faults the host cannot produce here.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Never replaces an existing file (58), and names are compared without regard to letter case:
    // a new name that another entry of its folder holds in another case is taken (58) too. Same
    // file under another letter case, or the identical path: succeeds. Another folder of the same
    // drive: a move. Another drive or host file system: 74. Files only: a folder or an empty name
    // as the old path gives 53. A new name that adds a character a drive-letter system refuses
    // (one the old name does not hold as often): 52. A rename the volume reports done that did
    // not happen: 75.
    virtual Result<> rename(const QString& oldPath, const QString& newPath) = 0;

    // The renames of a batch in one folder (as the folder list shows its path). The real one holds
    // the folder open and an index of its names for the whole batch, made from `held` while its
    // watch vouches for them (asked here, on the caller's thread), else from a read of the folder;
    // this default one renames by full paths through rename(), so a wrapper sees every call.
    virtual std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath, const HeldNames& held);

    // Removes one file; refuses one the user may not write, a folder or a missing file.
    virtual Result<> remove(const QString& path) = 0;

    // Names of the files of a folder that the drive-letter form can carry: regular files and
    // links to them, hidden ones included; no folders, devices, sockets or pipes. Unordered.
    // Right after listFolders of the same folder, the host answers from that same pass.
    virtual Result<FolderListing> listFiles(const QString& folderPath) = 0;

    // Names of the subfolders of a folder (links to folders included), hidden ones included,
    // except "." and "..". Unordered.
    virtual Result<FolderListing> listFolders(const QString& folderPath) = 0;

    // Whether the path names an existing folder that can be read: 68, 76 or 70 when not.
    virtual Result<> checkFolder(const QString& folderPath) = 0;
};
