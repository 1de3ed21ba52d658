// SPDX-License-Identifier: GPL-3.0-or-later

// Renames on a volume that lies the way network shares and FUSE drivers do (lyingfs through
// LyingVolume): no RENAME_NOREPLACE, no hard links, an unlink that removes and then reports a
// failure, one inode number for every file, a rename that reports success and does nothing, an
// I/O error at a chosen call, another program taking a name first. Whatever the volume says, every
// file keeps its content under some name and no failure is reported as success.
#include "Form2.h"
#include "HostFileSystem.h"
#include "LyingVolume.h"
#include "MainWindowFixture.h"
#include "PropertyRun.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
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
    void cleanup();
    void cleanupTestCase();

    void volumeLiesAsTold_data();
    void volumeLiesAsTold();
    void readWaitsUntilReleased();
    void renameOnLyingVolume_data();
    void renameOnLyingVolume();
    void batchPropertyOnLyingVolume();

private:
    std::unique_ptr<LyingVolume> m_volume;
    std::unique_ptr<LyingVolume> m_cached; // with the kernel's default cache times
};

void TestLyingVolumes::initTestCase()
{
    m_volume = std::make_unique<LyingVolume>();
    m_cached = std::make_unique<LyingVolume>(QString(), LyingVolume::Cache::Default);
    if (!m_volume->isMounted())
        QSKIP(qPrintable(QStringLiteral("no lying volume: ") + m_volume->whyNot()));
}

void TestLyingVolumes::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

void TestLyingVolumes::cleanupTestCase()
{
    m_volume.reset();
    m_cached.reset();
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
    QTest::newRow("rename renames, answers EIO") << "rename-eio" << QStringList{"rename a.txt c.txt"}
                                                 << QStringList{"EIO"} << QStringList{"b.txt: B", "c.txt: A"};
    QTest::newRow("a call on one name done, answered EIO")
        << "done-eio=rename:c.txt" << QStringList{"rename a.txt d.txt", "rename d.txt c.txt"} << QStringList{"0", "EIO"}
        << QStringList{"b.txt: B", "c.txt: A"};
    QTest::newRow("after the lie, the looks fail until a folder read")
        << "unlink-eio,look-eio" << QStringList{"inode a.txt b.txt", "unlink a.txt", "inode b.txt b.txt"}
        << QStringList{"different", "EIO", "no such file"} << QStringList{"b.txt: B"};
    QTest::newRow("a link that vanishes") << "link-vanishes" << QStringList{"link a.txt c.txt", "inode c.txt c.txt"}
                                          << QStringList{"0", "no such file"} << untouched;
    QTest::newRow("a rename onto a mangled name")
        << "rename-mangles=c.txt" << QStringList{"rename a.txt c.txt", "inode c.txt c.txt"}
        << QStringList{"0", "no such file"} << QStringList{"b.txt: B", "c.txt~1: A"};
    QTest::newRow("inode numbers of their own")
        << "" << QStringList{"inode a.txt b.txt"} << QStringList{"different"} << untouched;
    QTest::newRow("one inode number") << "same-inode" << QStringList{"inode a.txt b.txt"} << QStringList{"same"}
                                      << untouched;
    QTest::newRow("rename answers success, does nothing")
        << "rename-noop" << QStringList{"rename a.txt c.txt"} << QStringList{"0"} << untouched;
    QTest::newRow("EIO at the second rename")
        << "eio-at=rename:2" << QStringList{"rename a.txt c.txt", "rename c.txt d.txt", "rename c.txt d.txt"}
        << QStringList{"0", "EIO", "0"} << QStringList{"b.txt: B", "d.txt: A"};
    QTest::newRow("EIO for every rename onto a name")
        << "eio-on=rename:c.txt" << QStringList{"rename a.txt c.txt", "rename a.txt c.txt", "rename a.txt d.txt"}
        << QStringList{"EIO", "EIO", "0"} << QStringList{"b.txt: B", "d.txt: A"};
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

// Each lie once under a batch and once under the Rename File dialog, both renaming `entry` to the
// same new name, so that both must leave the same files. Whatever the volume answers: every
// file's content is found afterwards, under the name the row gives, and the program reports what
// really happened: a done batch renamed, a dialog that closed renamed, a failure is reported.
void TestLyingVolumes::renameOnLyingVolume_data()
{
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QStringList>("files"); // in Music, each holding "Music/" and its name
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("entry");      // the dialog's file
    QTest::addColumn<QString>("typed");      // into the dialog's name box
    QTest::addColumn<int>("method");         // the batch's, over every listed file
    QTest::addColumn<QStringList>("inputs"); // the batch's prefix, replace from and to
    QTest::addColumn<QStringList>("after");  // "name: content", as the volume really holds them
    QTest::addColumn<QString>("failure");    // the error's description; empty when it must succeed
    QTest::addColumn<bool>("cached");        // on the volume whose entries the kernel caches
    QTest::addColumn<QStringList>("healed"); // once the folder is read again without lies

    const QString exists = QStringLiteral("File already exists");
    const QString accessError = QStringLiteral("Path/File access error");
    const auto rows = [](const char* lie, const QString& modes, const QStringList& files, const QString& entry,
                         const QString& typed, Method method, const QStringList& inputs, const QStringList& after,
                         const QString& failure, bool cached, const QStringList& healed) {
        for (const bool dialog : {false, true}) {
            QTest::addRow("%s: %s", dialog ? "dialog" : "batch", lie)
                << modes << files << dialog << entry << typed << int(method) << inputs << after << failure << cached
                << healed;
        }
    };
    const auto both = [&](const char* lie, const QString& modes, const QStringList& files, const QString& entry,
                          const QString& typed, Method method, const QStringList& inputs, const QStringList& after,
                          const QString& failure) {
        rows(lie, modes, files, entry, typed, method, inputs, after, failure, false, after);
    };
    const QStringList song{"song.mp3"};
    const QStringList newName{"new_", "", ""};
    const QStringList renamed{"new_song.mp3: Music/song.mp3"};
    const QStringList kept{"song.mp3: Music/song.mp3"};
    const QStringList upper{"SONG.MP3: Music/song.mp3"};
    const QStringList none{"", "", ""};

    both("no RENAME_NOREPLACE, hard links", "", song, "song.mp3", "new_song.mp3", Method::Prefix, newName, renamed,
         QString());
    // The old name is gone once unlink has answered: the rename happened, whatever it says.
    both("unlink removes and answers ENOENT", "unlink-enoent", song, "song.mp3", "new_song.mp3", Method::Prefix,
         newName, renamed, QString());
    both("unlink removes and answers EIO", "unlink-eio", song, "song.mp3", "new_song.mp3", Method::Prefix, newName,
         renamed, QString());
    // Two files with one inode number are still two files: the new name is taken.
    both("one inode number for every file", "same-inode", {"a.mp3", "new_a.mp3"}, "a.mp3", "new_a.mp3", Method::Prefix,
         newName, {"a.mp3: Music/a.mp3", "new_a.mp3: Music/new_a.mp3"}, exists);
    // Without links nothing is atomic; another program's file made after the look at the new name
    // and before the rename must not be replaced.
    both("no hard links, another program takes the new name first", "no-links,intrude=new_song.mp3", song, "song.mp3",
         "new_song.mp3", Method::Prefix, newName,
         {"new_song.mp3: written by another program\n", "song.mp3: Music/song.mp3"}, exists);
    both("no hard links, rename answers success and does nothing", "no-links,rename-noop", song, "song.mp3",
         "new_song.mp3", Method::Prefix, newName, kept, accessError);
    both("case only, names without case, no hard links", "case-insensitive,no-links", song, "song.mp3", "SONG.MP3",
         Method::Upper, none, upper, QString());
    both("case only, names without case, unlink answers ENOENT", "case-insensitive,unlink-enoent", song, "song.mp3",
         "SONG.MP3", Method::Upper, none, upper, QString());
    both("case only, names without case, one inode number", "case-insensitive,same-inode", song, "song.mp3", "SONG.MP3",
         Method::Upper, none, upper, QString());
    // The second step, the rename onto the new spelling, fails with nothing done, however often it
    // is tried: the file is back under its old name, and no temporary name is left.
    both("case only, EIO at the second step", "case-insensitive,no-links,eio-on=rename:SONG.MP3", song, "song.mp3",
         "SONG.MP3", Method::Upper, none, kept, accessError);

    // The failure paths of the two fallback ways, each decided by what the volume surely did. On
    // the cached volume a stat right after a failed call shows what the kernel knew before it.
    const QString transit = QStringLiteral("~qv-renaming-0-ecb75d6d~new_song.mp3: Music/song.mp3");
    rows("unlink done then EIO, cached", "unlink-eio", song, "song.mp3", "new_song.mp3", Method::Prefix, newName,
         renamed, QString(), true, renamed);
    rows("rename done then EIO, cached", "rename-eio", song, "song.mp3", "new_song.mp3", Method::Prefix, newName,
         renamed, QString(), true, renamed);
    rows("no hard links, rename done then EIO, cached", "no-links,rename-eio", song, "song.mp3", "new_song.mp3",
         Method::Prefix, newName, renamed, QString(), true, renamed);
    // The kernel has moved its entry to the transit name: only a look at the old name, which it
    // no longer holds, reaches the volume and finds it still there.
    rows("no hard links, rename answers success and does nothing, cached", "no-links,rename-noop", song, "song.mp3",
         "new_song.mp3", Method::Prefix, newName, kept, accessError, true, kept);
    rows("case only, names without case, no hard links, rename does nothing", "case-insensitive,no-links,rename-noop",
         song, "song.mp3", "SONG.MP3", Method::Upper, none, kept, accessError, false, kept);
    rows("case only, names without case, no hard links, rename does nothing, cached",
         "case-insensitive,no-links,rename-noop", song, "song.mp3", "SONG.MP3", Method::Upper, none, kept, accessError,
         true, kept);
    // The look after the failed call fails too: every name is kept, and nothing is reported done.
    rows("unlink done then EIO, the look fails, cached", "unlink-eio,look-eio", song, "song.mp3", "new_song.mp3",
         Method::Prefix, newName, renamed, accessError, true, renamed);
    rows("no hard links, rename over the claim done then EIO, the look fails, cached",
         "no-links,done-eio=rename:new_song.mp3,look-eio", song, "song.mp3", "new_song.mp3", Method::Prefix, newName,
         renamed, accessError, true, renamed);
    // The transit name's unlink fails and is not done: the new name, a second name of the file, goes,
    // and so does the way back's; the file waits under the transit name for the next read.
    rows("unlink of the transit name fails, cached", "eio-on=unlink:~qv-*", song, "song.mp3", "new_song.mp3",
         Method::Prefix, newName, {transit}, accessError, true, renamed);
    // The link reported made is gone before the old name is unlinked; so is the way back's.
    rows("the link vanishes", "link-vanishes", song, "song.mp3", "new_song.mp3", Method::Prefix, newName, {transit},
         accessError, false, renamed);
    // The rename over the claim puts the file elsewhere: the claim is all the new name shows.
    const QStringList mangled{"new_song.mp3: ", "new_song.mp3~1: Music/song.mp3"};
    rows("no hard links, the new name never appears", "no-links,rename-mangles=new_song.mp3", song, "song.mp3",
         "new_song.mp3", Method::Prefix, newName, mangled, accessError, false, mangled);
}

void TestLyingVolumes::renameOnLyingVolume()
{
    QFETCH(QString, modes);
    QFETCH(QStringList, files);
    QFETCH(bool, dialog);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(int, method);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, after);
    QFETCH(QString, failure);
    QFETCH(bool, cached);
    QFETCH(QStringList, healed);

    LyingVolume& volume = cached ? *m_cached : *m_volume;
    if (!volume.isMounted())
        QSKIP(qPrintable(QStringLiteral("no cached lying volume: ") + volume.whyNot()));
    const TestDriveRoot onVolume(volume.mountPoint());
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), files));
    Form1& form = fixture.form();
    const QString folder = volume.backingOf(fixture.env.drive.host(QStringLiteral("Music")));
    Form2* opened = dialog ? fixture.openRenameDialog(entry) : nullptr;
    QVERIFY(opened || !dialog);
    const bool existsBox = dialog && failure == QLatin1String("File already exists");
    bool batchAsked = true;
    {
        const LyingVolume::Lies lies(volume, modes);
        QVERIFY(lies.taken());
        if (dialog) {
            opened->Text1->setText(typed);
            if (existsBox)
                fixture.env.messages.expect(MessageBox::Ok);
            QTest::mouseClick(opened->Command2, Qt::LeftButton);
        } else {
            batchAsked =
                fixture.runBatch(Method(method), {inputs.at(0), inputs.at(1), inputs.at(2)}, !failure.isEmpty());
        }
    }

    QCOMPARE(filesWithContents(folder).join(QStringLiteral(" | ")), after.join(QStringLiteral(" | ")));
    if (dialog) {
        QCOMPARE(form.form2Exists(), !failure.isEmpty()); // only a done rename closes the dialog
        QCOMPARE(fixture.env.messages.shown().size(), existsBox ? 1 : 0);
        if (existsBox)
            QCOMPARE(fixture.env.messages.shown().first().prompt, QStringLiteral("Filename already exists"));
        if (!failure.isEmpty())
            QCOMPARE(opened->Text1->text(), typed);
    } else if (failure.isEmpty()) {
        QCOMPARE(fixture.env.messages.shown().size(), 0);
    } else {
        QVERIFY(fixture.reportedOnly(failure));
    }
    QVERIFY(batchAsked);
    if (failure.isEmpty()) { // the list shows the new names
        QStringList names;
        for (const QString& file : after)
            names << file.left(file.indexOf(QStringLiteral(": ")));
        QStringList listed = fixture.entries();
        listed.sort();
        QCOMPARE(listed, names);
    }
    form.close();

    // A start on the folder, without lies, finishes what was left under a transit name.
    HostFileSystem host(fixture.env.drive.drives());
    QVERIFY(host.listFolders(fixture.env.drive.drivePath(QStringLiteral("Music"))));
    QVERIFY(host.listFiles(fixture.env.drive.drivePath(QStringLiteral("Music"))));
    QCOMPARE(filesWithContents(folder).join(QStringLiteral(" | ")), healed.join(QStringLiteral(" | ")));
}

// The property test once more with its drives on the volume, in lies a sound rename makes no
// difference for: the link way with an unlink that answers ENOENT after removing, and one inode
// number for every file.
void TestLyingVolumes::batchPropertyOnLyingVolume()
{
    const LyingVolume::Lies lies(*m_volume, QStringLiteral("same-inode,unlink-enoent"));
    QVERIFY(lies.taken());
    const PropertyRun run = PropertyRun::of(QStringLiteral(QV_BATCHPROPERTY_PATH), m_volume->mountPoint(), 25);
    if (!run.passed)
        qWarning("%s", qPrintable(run.said)); // in full: a check's message is cut short
    QVERIFY(run.passed);
    qInfo("%s", qPrintable(run.said));
}

QTEST_MAIN(TestLyingVolumes)
#include "tst_lyingvolumes.moc"
