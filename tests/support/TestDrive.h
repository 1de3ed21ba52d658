// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder that stands for drive C, with a drive table over it. Drive D is listed but
// not ready (its volume is not mounted), for the paths that must fail with 68. The folder is made
// inside QV_TEST_DRIVE_ROOT when that is set (a mounted test volume), else in the temporary folder.
class TestDrive {
public:
    TestDrive();

    bool isValid() const { return m_root.isValid(); }
    // Whether the volume under the drive takes two spellings that differ in letter case alone for
    // one name (FAT, exFAT), found out by trying.
    bool ignoresCase() const;
    const DriveTable& drives() const { return m_drives; }
    DriveTable& drives() { return m_drives; }

    // The host path of the drive's root folder.
    QString hostRoot() const { return m_root.path(); }
    // The host path of a drive-relative path written with "/" ("Music/a.mp3").
    QString host(const QString& relative) const;
    // The drive-letter path of a drive-relative path ("Music" gives "C:\Music", "" gives "C:\").
    static QString drivePath(const QString& relative);

    // Creates files (with their names as content unless given) and the folders they need; false,
    // with a warning, when one cannot be made. The caller checks: QVERIFY(drive.createFolder("Music")).
    [[nodiscard]] bool createFiles(const QStringList& relativePaths);
    [[nodiscard]] bool createFile(const QString& relative, const QByteArray& content);
    [[nodiscard]] bool createFolder(const QString& relative);
    // The names of the plain files in a folder, sorted bytewise.
    QStringList filesIn(const QString& relative = QString()) const;
    QByteArray content(const QString& relative) const;

private:
    QTemporaryDir m_root;
    DriveTable m_drives;
};

// Drive C of every TestDrive made while it lives is made inside `hostFolder` (a mounted test
// volume), as QV_TEST_DRIVE_ROOT does for a whole run; the setting from before comes back when
// it goes.
class TestDriveRoot {
public:
    explicit TestDriveRoot(const QString& hostFolder);
    ~TestDriveRoot();
    TestDriveRoot(const TestDriveRoot&) = delete;
    TestDriveRoot& operator=(const TestDriveRoot&) = delete;

private:
    QByteArray m_before;
    bool m_wasSet;
};
