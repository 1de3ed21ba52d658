// SPDX-License-Identifier: GPL-3.0-or-later

// Renames on a volume that lies the way network shares and FUSE drivers do (lyingfs through
// LyingVolume): no RENAME_NOREPLACE, no hard links, an unlink that removes and then reports a
// failure, one inode number for every file, a rename that reports success and does nothing, an
// I/O error at a chosen call, another program taking a name first. Whatever the volume says, every
// file keeps its content under some name and no failure is reported as success.
#include "LyingVolume.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder's files as "name: content", from the backing folder, where no lie reaches.
QStringList filesWithContents(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile file(dir.filePath(name));
        files << name + QStringLiteral(": ") +
                     QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// One call as a program makes it, in `folder`: "rename2 OLD NEW" (RENAME_NOREPLACE), "rename OLD
// NEW", "link OLD NEW", "unlink NAME", "create NAME" (O_CREAT | O_EXCL) or "inode A B". Gives "0"
// or the errno's name; "inode" gives "same" or "different".
QString call(const QString& folder, const QString& step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    const QByteArray first = QFile::encodeName(folder + QLatin1Char('/') + words.value(1));
    const QByteArray second = QFile::encodeName(folder + QLatin1Char('/') + words.value(2));
    const QString& op = words.first();
    int result = -1;
    errno = 0;
    if (op == QLatin1String("rename2")) {
        result = ::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_NOREPLACE);
    } else if (op == QLatin1String("rename")) {
        result = ::rename(first.constData(), second.constData());
    } else if (op == QLatin1String("link")) {
        result = ::link(first.constData(), second.constData());
    } else if (op == QLatin1String("unlink")) {
        result = ::unlink(first.constData());
    } else if (op == QLatin1String("create")) {
        result = ::open(first.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (result >= 0)
            result = ::close(result);
    } else if (op == QLatin1String("inode")) {
        struct stat a, b;
        if (::lstat(first.constData(), &a) != 0 || ::lstat(second.constData(), &b) != 0)
            return QStringLiteral("no such file");
        return a.st_ino == b.st_ino ? QStringLiteral("same") : QStringLiteral("different");
    } else {
        return QStringLiteral("unknown step");
    }
    return result == 0 ? QStringLiteral("0") : QString::fromLatin1(::strerrorname_np(errno));
}
} // namespace

class TestLyingVolumes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void volumeLiesAsTold_data();
    void volumeLiesAsTold();
    void readWaitsUntilReleased();

private:
    std::unique_ptr<LyingVolume> m_volume;
};

void TestLyingVolumes::initTestCase()
{
    m_volume = std::make_unique<LyingVolume>();
    if (!m_volume->isMounted())
        QSKIP(qPrintable(QStringLiteral("no lying volume: ") + m_volume->whyNot()));
}

void TestLyingVolumes::cleanupTestCase()
{
    m_volume.reset();
}

// The lies reach a program through the kernel, which caches nothing here: else every test over
// the volume would pass on an honest one.
void TestLyingVolumes::volumeLiesAsTold_data()
{
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QStringList>("steps"); // on a.txt holding "A" and b.txt holding "B"
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("after");

    const QStringList untouched{"a.txt: A", "b.txt: B"};
    QTest::newRow("no RENAME_NOREPLACE, plain rename works")
        << "" << QStringList{"rename2 a.txt c.txt", "rename a.txt c.txt"} << QStringList{"EINVAL", "0"}
        << QStringList{"b.txt: B", "c.txt: A"};
    QTest::newRow("hard links") << "" << QStringList{"link a.txt c.txt", "link a.txt b.txt"}
                                << QStringList{"0", "EEXIST"} << QStringList{"a.txt: A", "b.txt: B", "c.txt: A"};
    QTest::newRow("no hard links") << "no-links" << QStringList{"link a.txt c.txt"} << QStringList{"EPERM"}
                                   << untouched;
    QTest::newRow("unlink removes, answers ENOENT")
        << "unlink-enoent" << QStringList{"unlink a.txt"} << QStringList{"ENOENT"} << QStringList{"b.txt: B"};
    QTest::newRow("unlink removes, answers EIO")
        << "unlink-eio" << QStringList{"unlink a.txt"} << QStringList{"EIO"} << QStringList{"b.txt: B"};
    QTest::newRow("inode numbers of their own")
        << "" << QStringList{"inode a.txt b.txt"} << QStringList{"different"} << untouched;
    QTest::newRow("one inode number") << "same-inode" << QStringList{"inode a.txt b.txt"} << QStringList{"same"}
                                      << untouched;
    QTest::newRow("rename answers success, does nothing")
        << "rename-noop" << QStringList{"rename a.txt c.txt"} << QStringList{"0"} << untouched;
    QTest::newRow("EIO at the second rename")
        << "eio-at=rename:2" << QStringList{"rename a.txt c.txt", "rename c.txt d.txt", "rename c.txt d.txt"}
        << QStringList{"0", "EIO", "0"} << QStringList{"b.txt: B", "d.txt: A"};
    QTest::newRow("names without case, keeping the case given")
        << "case-insensitive" << QStringList{"link a.txt A.TXT", "create B.TXT", "rename a.txt A.TXT"}
        << QStringList{"EEXIST", "EEXIST", "0"} << QStringList{"A.TXT: A", "b.txt: B"};
    QTest::newRow("another program makes the name first")
        << "intrude=c.txt" << QStringList{"create c.txt", "create d.txt"} << QStringList{"EEXIST", "0"}
        << QStringList{"a.txt: A", "b.txt: B", "c.txt: written by another program\n", "d.txt: "};
    QTest::newRow("modes combined") << "no-links,unlink-enoent" << QStringList{"link a.txt c.txt", "unlink a.txt"}
                                    << QStringList{"EPERM", "ENOENT"} << QStringList{"b.txt: B"};
}

void TestLyingVolumes::volumeLiesAsTold()
{
    QFETCH(QString, modes);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(QStringList, after);

    QTemporaryDir folder(m_volume->mountPoint() + QStringLiteral("/lies-XXXXXX"));
    QVERIFY(folder.isValid());
    for (const auto& [name, content] : {std::pair{"a.txt", "A"}, std::pair{"b.txt", "B"}}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == 1);
    }
    QStringList seen;
    {
        const LyingVolume::Lies lies(*m_volume, modes);
        QVERIFY(lies.taken());
        for (const QString& step : steps)
            seen << call(folder.path(), step);
    }
    QCOMPARE(seen, results);
    QCOMPARE(filesWithContents(m_volume->backingOf(folder.path())), after);
}

void TestLyingVolumes::readWaitsUntilReleased()
{
    QTemporaryDir folder(m_volume->mountPoint() + QStringLiteral("/blocked-XXXXXX"));
    QVERIFY(folder.isValid());
    QFile picture(folder.filePath(QStringLiteral("p.jpg")));
    QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write("JPEG") == 4);
    picture.close();

    const LyingVolume::Lies lies(*m_volume, QStringLiteral("block-read=*.jpg"));
    QVERIFY(lies.taken());
    std::atomic<bool> done = false;
    QByteArray read;
    std::thread reader([&] {
        QFile file(picture.fileName());
        if (file.open(QIODevice::ReadOnly))
            read = file.readAll();
        done = true;
    });
    // No check may return before the reader is let go and joined.
    const bool blocked = QTest::qWaitFor([&] { return m_volume->blockedReads() == 1; });
    const bool doneWhileBlocked = done;
    const bool released = m_volume->releaseReads();
    reader.join();
    QVERIFY(blocked);
    QVERIFY(!doneWhileBlocked);
    QVERIFY(released);
    QCOMPARE(read, QByteArray("JPEG"));
    QCOMPARE(m_volume->blockedReads(), 0);
}

QTEST_MAIN(TestLyingVolumes)
#include "tst_lyingvolumes.moc"
