// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;

// A volume mounted for a test in a temporary folder of its own (the mount point and whatever the
// volume needs beside it), or the reason it is not there. Each kind unmounts, and stops what it
// started, when it goes, whatever happened to the test.
class TestVolume {
public:
    virtual ~TestVolume() = default;
    TestVolume(const TestVolume&) = delete;
    TestVolume& operator=(const TestVolume&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the volume is not mounted; empty when it is.
    const QString& whyNot() const { return m_whyNot; }
    QString mountPoint() const { return workPath(QStringLiteral("mnt")); }

    // The path of an installed program, looked for in the sbin folders too; empty when absent.
    static QString findTool(const QString& name);
    // Runs a program to its end; true when it exits with 0. Its output, both channels, if asked.
    static bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);

protected:
    TestVolume();

    // How long a volume's program may take to come up before it counts as not there.
    static constexpr int startPatience = 30'000;

    QString workPath(const QString& name) const { return m_work.path() + QLatin1Char('/') + name; }
    // False, with the reason kept, for the constructor's early returns.
    bool notThere(const QString& why);
    // Root, /dev/fuse, the temporary folder with its mount point and each of the tools; false,
    // with the reason kept, when one is missing.
    bool canMount(const QStringList& tools);
    // Waits until the mount point is a mount of its own, giving up as soon as `process` (which
    // mounts it) ends; its output file then tells why.
    bool waitUntilMounted(QProcess& process, const QString& outputFile);
    // fusermount3 -u, again while the volume is busy, then a lazy unmount.
    void unmountFuse();
    // Whether the process has ended, or ends within `milliseconds`.
    static bool endedWithin(QProcess& process, int milliseconds);
    // What a log file holds, trimmed; empty when it cannot be read.
    static QString contentsOf(const QString& file);
    // Asks the process to end (SIGTERM), and kills it if it does not.
    static void stop(QProcess& process);

    QTemporaryDir m_work;
    bool m_mounted = false;
    QString m_whyNot;
};
