// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileSystem.h"

namespace {
// Turns each pair of names into full paths under one folder and passes them to the file system's
// own rename, whose result goes back unchanged.
class PathRenameBatch final : public RenameBatch {
public:
    PathRenameBatch(FileSystem& files, const QString& folderPath)
        : m_files(files)
        , m_folder(folderPath + QLatin1Char('\\'))
    {
    }
    Result<> rename(const QString& oldName, const QString& newName) override
    {
        return m_files.rename(m_folder + oldName, m_folder + newName);
    }

private:
    FileSystem& m_files;
    QString m_folder;
};
} // namespace

// The batch keeps a reference to this object, which must outlive it.
std::unique_ptr<RenameBatch> FileSystem::beginBatch(const QString& folderPath, const HeldNames&)
{
    return std::make_unique<PathRenameBatch>(*this, folderPath);
}
