// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The failure of a file or platform operation: a number the program can test and a text it shows.
struct FileError {
    int number = 0;
    QString description;

    // The error of that number with its standard description.
    static FileError of(int number);

    friend bool operator==(const FileError&, const FileError&) = default;
};

namespace ErrorNumber {
inline constexpr int Overflow = 6;
inline constexpr int BadFileName = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int DifferentDrive = 74;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidPicture = 481;
} // namespace ErrorNumber
