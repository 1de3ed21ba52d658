// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

// Everything below a host folder, by raw name bytes, so that names the program cannot show are
// seen too: each file's content and mode, each folder, each link's target. Links are not followed.
struct DriveSnapshot {
    enum class Kind { File, Folder, Link, Other };
    struct Entry {
        Kind kind = Kind::File;
        QByteArray content; // a file's bytes, a link's target
        unsigned mode = 0;  // permission bits

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Relative host path ("Work/Folder/a.mp3") to entry; the root itself is not an entry.
    std::map<QByteArray, Entry> entries;

    static DriveSnapshot of(const QString& hostRoot);

    // The contents of all files, sorted: what must survive every rename.
    QList<QByteArray> fileContents() const;
    // The entries whose path lies outside `folder` (a relative host path; "" is the root).
    DriveSnapshot outside(const QByteArray& folder) const;
    // What differs from `other`, one line per path, for a failure message; empty when equal.
    QString difference(const DriveSnapshot& other) const;

    friend bool operator==(const DriveSnapshot&, const DriveSnapshot&) = default;
};

// Removes everything below a host folder by raw names, which QTemporaryDir cannot do for names
// that are no valid UTF-8 (it would leave them and the folder behind).
void removeAllBelow(const QString& hostFolder);

// A raw host path shown readably: bytes that are no printable ASCII as \xNN.
QString readableBytes(const QByteArray& bytes);
// A name shown readably: code units outside printable ASCII as \uNNNN.
QString readableName(const QString& name);
