// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileError.h"

#include <cerrno>
#include <span>

// What a host refusal (an errno value) means to the program, one table per kind of step: the
// same errno can mean a missing folder when a folder is opened and a missing file when a file is
// looked at. An errno a table does not hold is a general access error (read-only medium, device
// busy, I/O error, no space, ...).
struct HostErrorRow {
    int error;
    int number;
};

// What every step means alike: a FUSE volume whose driver died answers ENOTCONN to every call,
// whatever the kernel still has cached of it (a look at the drive's root may even succeed); the
// drive is gone, not a path.
inline constexpr HostErrorRow deviceGoneErrors[] = {
    {ENOTCONN, ErrorNumber::DeviceUnavailable},
    {ENODEV, ErrorNumber::DeviceUnavailable},
};

// Opening a folder to list it or to rename in it.
inline constexpr HostErrorRow folderErrors[] = {
    {ENOENT, ErrorNumber::PathNotFound},
    {ENOTDIR, ErrorNumber::PathNotFound},
    {EACCES, ErrorNumber::PermissionDenied},
    {EPERM, ErrorNumber::PermissionDenied},
};

// Changing a folder's entries: rename, link, unlink.
inline constexpr HostErrorRow entryChangeErrors[] = {
    {EEXIST, ErrorNumber::FileAlreadyExists}, {ENOTEMPTY, ErrorNumber::FileAlreadyExists},
    {EISDIR, ErrorNumber::FileAlreadyExists}, // the new name is taken by a folder
    {ENOENT, ErrorNumber::PathNotFound},      {ENOTDIR, ErrorNumber::PathNotFound},
    {EACCES, ErrorNumber::PermissionDenied},  {EPERM, ErrorNumber::PermissionDenied},
    {EXDEV, ErrorNumber::DifferentDrive},     {ENAMETOOLONG, ErrorNumber::BadFileName},
    {EINVAL, ErrorNumber::BadFileName},
};

// Looking at the old path of a rename or delete.
inline constexpr HostErrorRow oldPathErrors[] = {
    {ENOENT, ErrorNumber::FileNotFound},
    {ENOTDIR, ErrorNumber::FileNotFound},
    {EACCES, ErrorNumber::PermissionDenied},
    {ENAMETOOLONG, ErrorNumber::BadFileName},
};

// Opening a file to read it: a picture for the preview.
inline constexpr HostErrorRow openFileErrors[] = {
    {ENOENT, ErrorNumber::FileNotFound},     {ENOTDIR, ErrorNumber::FileNotFound},
    {EISDIR, ErrorNumber::FileNotFound},     {ENAMETOOLONG, ErrorNumber::FileNotFound},
    {EACCES, ErrorNumber::PermissionDenied}, {EPERM, ErrorNumber::PermissionDenied},
};

constexpr int hostErrorNumber(int error, std::span<const HostErrorRow> table)
{
    for (const HostErrorRow& row : deviceGoneErrors) {
        if (row.error == error)
            return row.number;
    }
    for (const HostErrorRow& row : table) {
        if (row.error == error)
            return row.number;
    }
    return ErrorNumber::PathFileAccess;
}
