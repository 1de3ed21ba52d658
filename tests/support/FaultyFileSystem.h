// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The real file operations with failures injected by rule, for the faults the host cannot be made
// to produce in a test: a busy file, a full disk, a volume that ignores letter case. An injected
// failure is returned before the real operation runs, so the files stay as they were, as they do
// when the host refuses. A batch (beginBatch) is the default one: each of its renames comes
// through rename() with full paths, so the rules and the record see every one.
class FaultyFileSystem final : public FileSystem {
public:
    enum class Op { Rename, Remove, ListFiles, ListFolders, CheckFolder };

    struct Call {
        Op op;
        QString path;    // the old path for a rename
        QString newPath; // rename only
        Result<> result;
    };

    explicit FaultyFileSystem(FileSystem& real)
        : m_real(real)
    {
    }

    // The nth call of `op` from now (1 for the next one) fails with the error of that number.
    void failNth(Op op, int nth, int number);
    // Every call of `op` whose path (the old path for a rename) satisfies `matches` fails.
    void failWhen(Op op, std::function<bool(const QString& path)> matches, int number);
    // Every rename whose old path satisfies `matches` waits before it runs, as on a share that
    // stopped answering, until release() or until `longest` has passed; `ended`, when given, runs
    // on the renaming thread as the wait ends. A batch renames on a thread of its own: the window's
    // thread may ask isHolding() and release() meanwhile.
    void holdWhen(std::function<bool(const QString& path)> matches, std::chrono::milliseconds longest,
                  std::function<void()> ended = {});
    bool isHolding() const;
    // Lets the rename waiting now go on, and every held rename after it pass at once.
    void release();
    // Rename as on a FAT or exFAT stick: a new name that differs only in letter case from another
    // entry of the new path's folder is taken (58); a change of case of the file itself succeeds.
    void setCaseInsensitive(bool on) { m_caseInsensitive = on; }

    const QList<Call>& calls() const { return m_calls; }
    int count(Op op) const;

    Result<> rename(const QString& oldPath, const QString& newPath) override;
    Result<> remove(const QString& path) override;
    Result<FolderListing> listFiles(const QString& folderPath) override;
    Result<FolderListing> listFolders(const QString& folderPath) override;
    Result<> checkFolder(const QString& folderPath) override;

private:
    struct Rule {
        Op op;
        int nth; // counted from the rule's making; 0 for a rule by path
        std::function<bool(const QString&)> matches;
        int number;
    };

    Result<> injected(Op op, const QString& path);
    Result<> caseClash(const QString& oldPath, const QString& newPath);
    void record(Op op, const QString& path, const QString& newPath, const Result<>& result);

    // A listing that a new rule could turn into a failure is no longer known to be current.
    Result<FolderListing> watched(Result<FolderListing> listing);

    void holdIfAsked(const QString& oldPath);

    FileSystem& m_real;
    QList<Rule> m_rules;
    std::function<bool(const QString&)> m_holds;
    std::function<void()> m_holdEnded;
    std::chrono::milliseconds m_longestHold{0};
    mutable std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_holding = false;
    bool m_released = false;
    std::shared_ptr<int> m_ruleCount = std::make_shared<int>(0);
    QList<Call> m_calls;
    bool m_caseInsensitive = false;
};
