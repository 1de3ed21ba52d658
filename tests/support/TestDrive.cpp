// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {
// Makes the temporary folder behind drive C and fills and inspects it for tests through
// drive-relative paths. The variable named here is read while a TestDrive is constructed, so a
// TestDriveRoot must exist before the drive it is to place, and drives made earlier stay where
// they are.
const char* const rootVariable = "QV_TEST_DRIVE_ROOT";

QString rootTemplate()
{
    const QString base = qEnvironmentVariable(rootVariable);
    return (base.isEmpty() ? QDir::tempPath() : base) + QStringLiteral("/qv-drive-XXXXXX");
}
} // namespace

// m_root is declared before m_drives and so is made first, which lets the table take its path.
TestDrive::TestDrive()
    : m_root(rootTemplate())
    , m_drives({Drive{QLatin1Char('C'), m_root.path(), QString(), true},
                Drive{QLatin1Char('D'), m_root.path() + QStringLiteral("/.not-mounted"), QStringLiteral("CD"), false}})
{
}

QString TestDrive::host(const QString& relative) const
{
    return relative.isEmpty() ? m_root.path() : m_root.path() + QLatin1Char('/') + relative;
}

QString TestDrive::drivePath(const QString& relative)
{
    QString path = QStringLiteral("C:\\") + relative;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

bool TestDrive::createFile(const QString& relative, const QByteArray& content)
{
    const QString path = host(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        return true;
    qWarning("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

bool TestDrive::createFiles(const QStringList& relativePaths)
{
    for (const QString& relative : relativePaths) {
        if (!createFile(relative, relative.toUtf8()))
            return false;
    }
    return true;
}

bool TestDrive::createFolder(const QString& relative)
{
    if (QDir().mkpath(host(relative)))
        return true;
    qWarning("cannot make the folder %s", qPrintable(host(relative)));
    return false;
}

QStringList TestDrive::filesIn(const QString& relative) const
{
    QStringList names = QDir(host(relative)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Comparing encoded names keeps the order free of locale and case rules: "B.mp3" comes before
    // "a.mp3", as 0x42 is below 0x61.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QFile::encodeName(a) < QFile::encodeName(b); });
    return names;
}

QByteArray TestDrive::content(const QString& relative) const
{
    QFile file(host(relative));
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TestDrive::ignoresCase() const
{
    const QString probe = host(QStringLiteral("qv-case-probe"));
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    // Only the lower-case name was written, so finding the upper-case one means the volume treats
    // both as one.
    const bool ignores = QFileInfo::exists(host(QStringLiteral("QV-CASE-PROBE")));
    QFile::remove(probe);
    return ignores;
}

TestDriveRoot::TestDriveRoot(const QString& hostFolder)
    : m_before(qgetenv(rootVariable))
    , m_wasSet(qEnvironmentVariableIsSet(rootVariable))
{
    qputenv(rootVariable, QFile::encodeName(hostFolder));
}

TestDriveRoot::~TestDriveRoot()
{
    // A variable that was set but empty is put back as such, not removed. Nested objects restore
    // correctly when they go in reverse order.
    if (m_wasSet)
        qputenv(rootVariable, m_before);
    else
        qunsetenv(rootVariable);
}
