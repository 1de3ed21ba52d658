// SPDX-License-Identifier: GPL-3.0-or-later

// The file list's model on its own, with no view: it reads its folder, tells of each read, and
// hands a batch its rows with their selected flags as one value.
#include "FaultyFileSystem.h"
#include "FileListModel.h"
#include "HostFileSystem.h"
#include "LocaleScope.h"
#include "NamesAsListed.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QItemSelection>
#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList rowsOf(const FileListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.count(); ++row)
        names << model.name(row);
    return names;
}

QStringList namesOf(const WorkList& work)
{
    QStringList names;
    for (int i = 0; i < work.count(); ++i)
        names << work.names[i];
    return names;
}

QList<int> selectedOf(const WorkList& work)
{
    QList<int> rows;
    for (int i = 0; i < work.count(); ++i) {
        if (work.isSelected(i))
            rows << i;
    }
    return rows;
}

// Selects the rows as a view's selection model tells the model of them.
void select(FileListModel& model, const QList<int>& rows)
{
    QItemSelection selection;
    for (const int row : rows)
        selection.select(model.index(row), model.index(row));
    model.followSelection(selection, QItemSelection());
}

// Records the model's signals of a read, in the order they come, with the rows seen at each.
struct ReadSignals {
    QStringList seen;
    explicit ReadSignals(FileListModel& model)
    {
        const auto note = [this, &model](const char* what) {
            return [this, &model, what] { seen << QStringLiteral("%1 %2").arg(what).arg(model.count()); };
        };
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &model, note("about to reset"));
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, note("reset"));
        QObject::connect(&model, &FileListModel::entriesRead, &model, note("read"));
        QObject::connect(&model, &FileListModel::folderChanged, &model, note("folder changed"));
    }
};

} // namespace

class TestFileListModel : public QObject {
    Q_OBJECT
private slots:
    void readsItsFolderWithoutAView();
    void eachReadIsTold_data();
    void eachReadIsTold();
    void workListHoldsTheRowsAndTheirFlags_data();
    void workListHoldsTheRowsAndTheirFlags();
    void workListKeepsWhatItWasGiven();
    void patternsOfExtensions_data();
    void patternsOfExtensions();
    void aListingWithoutOrderIsOrdered();
};

void TestFileListModel::readsItsFolderWithoutAView()
{
    TestDrive drive;
    HostFileSystem host(drive.drives());
    FaultyFileSystem files(host); // counts the reads
    QVERIFY(drive.createFiles({"Music/track10.mp3", "Music/b.txt", "Music/Track9.MP3", "Music/a.mp3"}));
    FileListModel model(files);
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.path(), QString());

    QCOMPARE(model.setPattern(QStringLiteral("*.mp3")), Result<>());
    QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 0); // no folder yet: nothing to read
    QCOMPARE(model.setPath(QStringLiteral("c:/Music/")), Result<>());
    QCOMPARE(model.path(), QStringLiteral("C:\\Music"));
    QCOMPARE(model.pattern(), QStringLiteral("*.mp3"));
    QCOMPARE(rowsOf(model), (QStringList{"a.mp3", "Track9.MP3", "track10.mp3"}));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("Track9.MP3"));
    // A flat list: an index only for a row it holds, in its one column, with no children.
    QVERIFY(model.index(2).isValid());
    QVERIFY(!model.index(3).isValid());
    QVERIFY(!model.index(-1).isValid());
    QVERIFY(!model.index(0, 1).isValid());
    QVERIFY(!model.index(0, 0, model.index(0)).isValid());
    QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 1);

    // Another pattern filters the names held; a change on disk shows at the next refresh.
    QCOMPARE(model.setPattern(QStringLiteral("*.txt")), Result<>());
    QCOMPARE(rowsOf(model), QStringList{"b.txt"});
    QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 1);
    QVERIFY(drive.createFiles({"Music/a.txt"}));
    QCOMPARE(model.refresh(), Result<>());
    QCOMPARE(rowsOf(model), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 2);
}

void TestFileListModel::eachReadIsTold_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("seen"); // each signal with the rows the model holds at that moment

    // The model starts on C:\Music (two files of each kind) under "*.mp3"; C:\Other holds one.
    // Rows that stay the same rows are not reset: only the selection goes.
    QTest::newRow("refresh") << "refresh" << 0 << QStringList{"read 2"};
    QTest::newRow("same folder") << "C:\\Music" << 0 << QStringList{"read 2"};
    QTest::newRow("same folder written otherwise") << "c:\\music\\..\\Music\\" << 0 << QStringList{"read 2"};
    QTest::newRow("pattern") << "*.jpg" << 0 << QStringList{"about to reset 2", "reset 0", "read 0"};
    QTest::newRow("pattern with the same rows") << "*.MP3" << 0 << QStringList{"read 2"};
    QTest::newRow("pattern with as many other rows")
        << "*.wav" << 0 << QStringList{"about to reset 2", "reset 2", "read 2"};
    QTest::newRow("refresh after another program's change")
        << "refresh, changed" << 0 << QStringList{"about to reset 2", "reset 3", "read 3"};
    QTest::newRow("another folder") << "C:\\Other" << 0
                                    << QStringList{"about to reset 2", "reset 1", "read 1", "folder changed 1"};
    QTest::newRow("a folder that cannot be read")
        << "C:\\Missing" << 76 << QStringList{"about to reset 2", "reset 0", "read 0", "folder changed 0"};
}

void TestFileListModel::eachReadIsTold()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    QFETCH(QStringList, seen);
    TestDrive drive;
    HostFileSystem files(drive.drives());
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/x.wav", "Music/y.wav", "Other/c.mp3"}));
    FileListModel model(files);
    QCOMPARE(model.setPattern(QStringLiteral("*.mp3")), Result<>());
    QCOMPARE(model.setPath(QStringLiteral("C:\\Music")), Result<>());
    select(model, {1});
    QCOMPARE(model.selectedCount(), 1);

    ReadSignals told(model);
    Result<> read;
    if (how == QLatin1String("refresh, changed")) {
        QVERIFY(drive.createFiles({"Music/n.mp3"}));
        read = model.refresh();
    } else if (how == QLatin1String("refresh"))
        read = model.refresh();
    else if (how.startsWith(QLatin1Char('*')))
        read = model.setPattern(how);
    else
        read = model.setPath(how);
    QCOMPARE(errorNumberOf(read), error);
    QCOMPARE(told.seen, seen);
    QCOMPARE(model.selectedCount(), 0);
}

void TestFileListModel::workListHoldsTheRowsAndTheirFlags_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("names");

    // The folder holds a10.mp3, a9.mp3, B.mp3 and notes.txt, made in that order.
    QTest::newRow("a pattern that leaves a name out")
        << "*.mp3" << QList<int>{0, 2} << QStringList{"a9.mp3", "a10.mp3", "B.mp3"};
    QTest::newRow("every name") << "" << QList<int>{1, 3} << QStringList{"a9.mp3", "a10.mp3", "B.mp3", "notes.txt"};
    QTest::newRow("nothing selected") << "*.mp3" << QList<int>{} << QStringList{"a9.mp3", "a10.mp3", "B.mp3"};
    QTest::newRow("no row") << "*.jpg" << QList<int>{} << QStringList{};
}

void TestFileListModel::workListHoldsTheRowsAndTheirFlags()
{
    QFETCH(QString, pattern);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, names);
    TestDrive drive;
    HostFileSystem files(drive.drives());
    QVERIFY(drive.createFiles({"Music/a10.mp3", "Music/a9.mp3", "Music/B.mp3", "Music/notes.txt"}));
    FileListModel model(files);
    QCOMPARE(model.setPattern(pattern), Result<>());
    QCOMPARE(model.setPath(QStringLiteral("C:\\Music")), Result<>());
    select(model, selected);

    const WorkList work = model.workList();
    QCOMPARE(work.count(), names.size());
    QCOMPARE(int(work.selected.size()), names.size());
    QCOMPARE(namesOf(work), names);
    QCOMPARE(selectedOf(work), selected);
}

void TestFileListModel::workListKeepsWhatItWasGiven()
{
    // A batch walks its work list while the files behind it get new names; the refresh at its
    // end changes the list, never the work list taken before.
    TestDrive drive;
    HostFileSystem files(drive.drives());
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    FileListModel model(files);
    QCOMPARE(model.setPath(QStringLiteral("C:\\Music")), Result<>());
    select(model, {0, 1});
    const WorkList work = model.workList();

    QVERIFY(QFile::rename(drive.host("Music/a.mp3"), drive.host("Music/z.mp3")));
    QCOMPARE(model.refresh(), Result<>());
    QCOMPARE(rowsOf(model), (QStringList{"b.mp3", "z.mp3"}));
    QCOMPARE(model.selectedCount(), 0);
    QCOMPARE(namesOf(work), (QStringList{"a.mp3", "b.mp3"}));
    QCOMPARE(selectedOf(work), (QList<int>{0, 1}));
}

// A pattern of extensions is matched by the index of the names' extensions, and the names the
// index does not hold by the pattern itself: the rows must be those a match of every name gives.
void TestFileListModel::patternsOfExtensions_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("rows");
    const QStringList music{"a.mp3", "B.MP3", "c.Mp3", "d.mp3.bak", "e.mp", "mp3", ".mp3", "f.mp3 ", "g.mp33"};
    QTest::newRow("one extension, any case") << music << "*.MP3" << QStringList{".mp3", "a.mp3", "B.MP3", "c.Mp3"};
    QTest::newRow("two of them") << QStringList{"a.mp3", "b.wav", "c.txt", "d.WAV"} << "*.mp3;*.wav"
                                 << QStringList{"a.mp3", "b.wav", "d.WAV"};
    QTest::newRow("every name") << QStringList{"a.mp3", "B.MP3"} << "*.mp3" << QStringList{"a.mp3", "B.MP3"};
    QTest::newRow("none") << music << "*.ogg" << QStringList{};
    // Extensions beyond ASCII fold as Unicode folds them: the long s is an s, the full-width
    // digit no 3.
    QTest::newRow("beyond ASCII") << QStringList{"x.ſ", "y.s", "z.t", "w.mp３", "é.mp3"} << "*.S"
                                  << QStringList{"x.ſ", "y.s"};
    QTest::newRow("a full-width digit is not ASCII's")
        << QStringList{"w.mp３", "é.mp3"} << "*.mp3" << QStringList{"é.mp3"};
    QTest::newRow("an extension longer than the index holds")
        << QStringList{"a.verylongextension1", "b.verylongextension2", "c.mp3"} << "*.VeryLongExtension1"
        << QStringList{"a.verylongextension1"};
    QTest::newRow("an ending with two dots")
        << QStringList{"a.tar.gz", "b.gz", "c.tar"} << "*.tar.gz" << QStringList{"a.tar.gz"};
    QStringList kinds;
    for (int kind = 0; kind < 300; ++kind)
        kinds << QStringLiteral("f%1.e%1").arg(kind);
    QTest::newRow("more kinds than the index numbers") << kinds << "*.E299;*.e7" << QStringList{"f7.e7", "f299.e299"};
}

void TestFileListModel::patternsOfExtensions()
{
    QFETCH(QStringList, names);
    QFETCH(QString, pattern);
    QFETCH(QStringList, rows);
    const LocaleScope user("C.UTF-8"); // the rows' order: the code points'
    TestDrive drive;
    HostFileSystem files(drive.drives());
    for (const QString& name : names)
        QVERIFY(drive.createFile(QStringLiteral("Music/") + name, QByteArray()));
    FileListModel model(files);
    QCOMPARE(model.setPath(QStringLiteral("C:\\Music")), Result<>());
    QCOMPARE(model.setPattern(pattern), Result<>());
    QCOMPARE(rowsOf(model), rows);
    // The same after a pattern that lists everything, from the names held.
    QCOMPARE(model.setPattern(QStringLiteral("*.*")), Result<>());
    QCOMPARE(model.count(), int(names.size()));
    QCOMPARE(model.setPattern(pattern), Result<>());
    QCOMPARE(rowsOf(model), rows);
}

// A file system that lists names as they come: the list orders them, and matches them, itself.
void TestFileListModel::aListingWithoutOrderIsOrdered()
{
    const std::vector<QString> names{"track10.mp3", "b.txt", "Track9.MP3", "a.mp3"};
    NamesAsListed files(names);
    FileListModel model(files);
    QCOMPARE(model.setPath(QStringLiteral("C:\\Music")), Result<>());
    QCOMPARE(rowsOf(model), (QStringList{"a.mp3", "b.txt", "Track9.MP3", "track10.mp3"}));
    QCOMPARE(model.setPattern(QStringLiteral("*.mp3")), Result<>());
    QCOMPARE(rowsOf(model), (QStringList{"a.mp3", "Track9.MP3", "track10.mp3"}));
}

QTEST_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
