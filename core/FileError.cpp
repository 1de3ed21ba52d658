// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileError.h"

#include <array>
#include <utility>

namespace {
// Maps error numbers to the texts shown for them, which FileError::of looks up from first to last.
// The array length must match the entries: a spare slot would hold number 0 with a null text and
// would match a lookup of 0.
constexpr std::array<std::pair<int, const char*>, 10> descriptions{{
    {ErrorNumber::Overflow, "Overflow"},
    {ErrorNumber::BadFileName, "Bad file name or number"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::FileAlreadyExists, "File already exists"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::DifferentDrive, "Can't rename with different drive"},
    {ErrorNumber::PathFileAccess, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
    {ErrorNumber::InvalidPicture, "Invalid picture"},
}};
} // namespace

FileError FileError::of(int number)
{
    for (const auto& [n, text] : descriptions) {
        if (n == number)
            return {number, QString::fromLatin1(text)};
    }
    // The unmatched number is kept, so the caller can still test it.
    return {number, QStringLiteral("Application-defined or object-defined error")};
}
