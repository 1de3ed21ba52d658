// SPDX-License-Identifier: GPL-3.0-or-later

#include "FaultyFileSystem.h"

#include "DrivePath.h"

#include <algorithm>

namespace {
// The folder and the entry name of a path as written: split at the last separator.
std::pair<QString, QString> splitName(const QString& path)
{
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
    const auto pa = parseDrivePath(a);
    const auto pb = parseDrivePath(b);
    return pa && pb && *pa == *pb;
}
} // namespace

void FaultyFileSystem::failNth(Op op, int nth, int number)
{
    m_rules.append({op, count(op) + nth, {}, number});
    ++*m_ruleCount;
}

void FaultyFileSystem::failWhen(Op op, std::function<bool(const QString&)> matches, int number)
{
    m_rules.append({op, 0, std::move(matches), number});
    ++*m_ruleCount;
}

namespace {
class RuleWatch final : public FolderWatch {
public:
    RuleWatch(std::shared_ptr<FolderWatch> real, std::shared_ptr<int> ruleCount)
        : m_real(std::move(real))
        , m_ruleCount(std::move(ruleCount))
        , m_rulesThen(*m_ruleCount)
    {
    }
    bool unchanged() override { return *m_ruleCount == m_rulesThen && m_real->unchanged(); }

private:
    std::shared_ptr<FolderWatch> m_real;
    std::shared_ptr<int> m_ruleCount;
    int m_rulesThen;
};
} // namespace

FolderListing FaultyFileSystem::watched(FolderListing listing)
{
    if (listing.watch)
        listing.watch = std::make_shared<RuleWatch>(std::move(listing.watch), m_ruleCount);
    return listing;
}

int FaultyFileSystem::count(Op op) const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(), [op](const Call& call) { return call.op == op; }));
}

Failure FaultyFileSystem::injected(Op op, const QString& path)
{
    const int number = count(op) + 1; // this call's place among the calls of its kind
    for (const Rule& rule : m_rules) {
        if (rule.op != op)
            continue;
        if (rule.matches ? rule.matches(path) : rule.nth == number)
            return FileError::of(rule.number);
    }
    return std::nullopt;
}

Failure FaultyFileSystem::caseClash(const QString& oldPath, const QString& newPath)
{
    const auto newSplit = splitName(newPath);
    const auto oldSplit = splitName(oldPath);
    const QString& newFolder = newSplit.first;
    const QString& newName = newSplit.second;
    const QString& oldName = oldSplit.second;
    const bool inPlace = sameFolder(newFolder, oldSplit.first);
    const QString folded = newName.toCaseFolded();
    const auto clashes = [&](const NameList& names) {
        return std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.toCaseFolded() == folded && !(inPlace && name == oldName);
        });
    };
    if (clashes(m_real.listFiles(newFolder).names) || clashes(m_real.listFolders(newFolder).names))
        return FileError::of(ErrorNumber::FileAlreadyExists);
    return std::nullopt;
}

Failure FaultyFileSystem::record(Op op, const QString& path, const QString& newPath, Failure result)
{
    m_calls.append({op, path, newPath, result});
    return result;
}

Failure FaultyFileSystem::rename(const QString& oldPath, const QString& newPath)
{
    Failure result = injected(Op::Rename, oldPath);
    if (!result && m_caseInsensitive)
        result = caseClash(oldPath, newPath);
    if (!result)
        result = m_real.rename(oldPath, newPath);
    return record(Op::Rename, oldPath, newPath, result);
}

Failure FaultyFileSystem::remove(const QString& path)
{
    Failure result = injected(Op::Remove, path);
    if (!result)
        result = m_real.remove(path);
    return record(Op::Remove, path, QString(), result);
}

FolderListing FaultyFileSystem::listFiles(const QString& folderPath)
{
    FolderListing listing;
    listing.failure = injected(Op::ListFiles, folderPath);
    if (!listing.failure)
        listing = watched(m_real.listFiles(folderPath));
    record(Op::ListFiles, folderPath, QString(), listing.failure);
    return listing;
}

FolderListing FaultyFileSystem::listFolders(const QString& folderPath)
{
    FolderListing listing;
    listing.failure = injected(Op::ListFolders, folderPath);
    if (!listing.failure)
        listing = watched(m_real.listFolders(folderPath));
    record(Op::ListFolders, folderPath, QString(), listing.failure);
    return listing;
}

Failure FaultyFileSystem::checkFolder(const QString& folderPath)
{
    Failure result = injected(Op::CheckFolder, folderPath);
    if (!result)
        result = m_real.checkFolder(folderPath);
    return record(Op::CheckFolder, folderPath, QString(), result);
}
