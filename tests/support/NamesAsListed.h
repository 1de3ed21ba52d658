// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <QString>

#include <vector>

// A folder of the given names as a file system lists them that neither orders them nor notes their
// extensions (the list does both itself then), and that renames and removes nothing.
class NamesAsListed final : public FileSystem {
public:
    explicit NamesAsListed(const std::vector<QString>& names)
        : m_names(names)
    {
    }
    Result<FolderListing> listFiles(const QString&) override
    {
        FolderListing listing;
        for (const QString& name : m_names)
            listing.names.append(name);
        return listing;
    }
    Result<FolderListing> listFolders(const QString&) override { return FolderListing{}; }
    Result<> checkFolder(const QString&) override { return {}; }
    Result<> rename(const QString&, const QString&) override { return FileError::of(ErrorNumber::PathFileAccess); }
    Result<> remove(const QString&) override { return FileError::of(ErrorNumber::PathFileAccess); }

private:
    const std::vector<QString>& m_names;
};
