// SPDX-License-Identifier: GPL-3.0-or-later

#include "FaultyFileSystem.h"

#include "DrivePath.h"

#include <algorithm>

namespace {
// The folder and the entry name of a path as written: split at the last separator.
std::pair<QString, QString> splitName(const QString& path)
{
    // Either separator counts, and the one further right wins: "C:\Work/a.mp3" gives "C:\Work" and
    // "a.mp3".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (slash < 0)
        return {QString(), path};
    QString folder = path.left(slash);
    if (folder.size() == 2 && folder.at(1) == QLatin1Char(':'))
        folder += QLatin1Char('\\'); // "C:" alone is a drive text, not the root
    return {folder, path.mid(slash + 1)};
}

bool sameFolder(const QString& a, const QString& b)
{
    // Compared as parsed paths, not as text. A text that does not parse equals nothing, not even
    // itself.
    const auto pa = parseDrivePath(a);
    const auto pb = parseDrivePath(b);
    return pa && pb && *pa == *pb;
}
} // namespace

void FaultyFileSystem::failNth(Op op, int nth, int number)
{
    // Turns "from now" into an absolute place: with three renames recorded, nth 1 is stored as 4,
    // which injected() meets at the next rename. The empty matcher marks the rule as one by
    // number.
    m_rules.append({op, count(op) + nth, {}, number});
    // Makes the watches handed out before this rule report a change, so that a listing kept by the
    // caller is read again and can meet the rule.
    ++*m_ruleCount;
}

void FaultyFileSystem::failWhen(Op op, std::function<bool(const QString&)> matches, int number)
{
    // Call numbers start at 1, so the 0 here matches none.
    m_rules.append({op, 0, std::move(matches), number});
    ++*m_ruleCount;
}

namespace {
// Shares the counter rather than pointing into the file system, so the count stays readable if the
// watch outlives it.
class RuleWatch final : public FolderWatch {
public:
    RuleWatch(std::shared_ptr<FolderWatch> real, std::shared_ptr<int> ruleCount)
        : m_real(std::move(real))
        , m_ruleCount(std::move(ruleCount))
        , m_rulesThen(*m_ruleCount)
    {
    }
    // The count only grows, so once a rule has been added this watch stays changed, whatever the
    // real one says.
    bool unchanged() override { return *m_ruleCount == m_rulesThen && m_real->unchanged(); }

private:
    std::shared_ptr<FolderWatch> m_real;
    std::shared_ptr<int> m_ruleCount;
    int m_rulesThen;
};
} // namespace

Result<FolderListing> FaultyFileSystem::watched(Result<FolderListing> listing)
{
    if (listing && listing->watch)
        listing->watch = std::make_shared<RuleWatch>(std::move(listing->watch), m_ruleCount);
    return listing;
}

int FaultyFileSystem::count(Op op) const
{
    // Injected failures are in the record too, so they count like calls that reached the disk.
    return int(std::count_if(m_calls.begin(), m_calls.end(), [op](const Call& call) { return call.op == op; }));
}

Result<> FaultyFileSystem::injected(Op op, const QString& path)
{
    // The running call is recorded only after its outcome is known, hence the one added. Calling
    // record() before this would shift every rule by number.
    const int number = count(op) + 1; // this call's place among the calls of its kind
    for (const Rule& rule : m_rules) {
        if (rule.op != op)
            continue;
        // The first fitting rule in the order of making decides the error.
        if (rule.matches ? rule.matches(path) : rule.nth == number)
            return FileError::of(rule.number);
    }
    return {};
}

Result<> FaultyFileSystem::caseClash(const QString& oldPath, const QString& newPath)
{
    const auto newSplit = splitName(newPath);
    const auto oldSplit = splitName(oldPath);
    const QString& newFolder = newSplit.first;
    const QString& newName = newSplit.second;
    const QString& oldName = oldSplit.second;
    // Lets "a.mp3" become "A.mp3" in its own folder. In another folder an entry with the old name
    // is a different file and does clash.
    const bool inPlace = sameFolder(newFolder, oldSplit.first);
    const QString folded = newName.toCaseFolded();
    // A folder that cannot be read holds no clashing name: the real rename then says what is wrong.
    const auto clashes = [&](const Result<FolderListing>& listing) {
        return listing && std::any_of(listing->names.begin(), listing->names.end(), [&](const QString& name) {
                   return name.toCaseFolded() == folded && !(inPlace && name == oldName);
               });
    };
    // Files and folders share one set of names, so both are looked through. Asking the real file
    // system directly keeps these listings out of the record and away from the rules.
    if (clashes(m_real.listFiles(newFolder)) || clashes(m_real.listFolders(newFolder)))
        return FileError::of(ErrorNumber::FileAlreadyExists);
    return {};
}

void FaultyFileSystem::record(Op op, const QString& path, const QString& newPath, const Result<>& result)
{
    m_calls.append({op, path, newPath, result});
}

void FaultyFileSystem::holdWhen(std::function<bool(const QString&)> matches, std::chrono::milliseconds longest,
                                std::function<void()> ended)
{
    // Set without the mutex, so this belongs before the renaming thread starts.
    m_holds = std::move(matches);
    m_longestHold = longest;
    m_holdEnded = std::move(ended);
}

bool FaultyFileSystem::isHolding() const
{
    const std::lock_guard lock(m_holdMutex);
    return m_holding;
}

void FaultyFileSystem::release()
{
    const std::lock_guard lock(m_holdMutex);
    // Stays set, so a release that comes before the wait is not lost.
    m_released = true;
    m_holdChanged.notify_all();
}

void FaultyFileSystem::holdIfAsked(const QString& oldPath)
{
    if (!m_holds || !m_holds(oldPath))
        return;
    {
        std::unique_lock lock(m_holdMutex);
        m_holding = true;
        // The wait gives up the mutex, which lets isHolding() and release() in from another
        // thread. Running out of time is no failure: the rename goes on as after a release.
        m_holdChanged.wait_for(lock, m_longestHold, [this] { return m_released; });
        m_holding = false;
    }
    // Runs with the mutex free, so the callback may itself call isHolding() or release().
    if (m_holdEnded)
        m_holdEnded();
}

Result<> FaultyFileSystem::rename(const QString& oldPath, const QString& newPath)
{
    // Comes before the rules are asked, so a held rename takes its number only when the wait ends.
    holdIfAsked(oldPath);
    Result<> result = injected(Op::Rename, oldPath);
    if (result && m_caseInsensitive)
        result = caseClash(oldPath, newPath);
    // Reached with success only when neither a rule nor a case clash refused.
    if (result)
        result = m_real.rename(oldPath, newPath);
    record(Op::Rename, oldPath, newPath, result);
    return result;
}

Result<> FaultyFileSystem::remove(const QString& path)
{
    Result<> result = injected(Op::Remove, path);
    if (result)
        result = m_real.remove(path);
    record(Op::Remove, path, QString(), result);
    return result;
}

namespace {
Result<> outcomeOf(const Result<FolderListing>& listing)
{
    // Keeps the error alone, as the record has no place for names.
    if (!listing)
        return listing.error();
    return {};
}
} // namespace

Result<FolderListing> FaultyFileSystem::listFiles(const QString& folderPath)
{
    const Result<> allowed = injected(Op::ListFiles, folderPath);
    // An injected failure carries no watch; only a real listing gets the wrapped one.
    Result<FolderListing> listing =
        allowed ? watched(m_real.listFiles(folderPath)) : Result<FolderListing>(allowed.error());
    record(Op::ListFiles, folderPath, QString(), outcomeOf(listing));
    return listing;
}

Result<FolderListing> FaultyFileSystem::listFolders(const QString& folderPath)
{
    const Result<> allowed = injected(Op::ListFolders, folderPath);
    Result<FolderListing> listing =
        allowed ? watched(m_real.listFolders(folderPath)) : Result<FolderListing>(allowed.error());
    record(Op::ListFolders, folderPath, QString(), outcomeOf(listing));
    return listing;
}

Result<> FaultyFileSystem::checkFolder(const QString& folderPath)
{
    Result<> result = injected(Op::CheckFolder, folderPath);
    if (result)
        result = m_real.checkFolder(folderPath);
    record(Op::CheckFolder, folderPath, QString(), result);
    return result;
}
