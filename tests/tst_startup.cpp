// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up from the remembered settings, and storing them at the end.
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"
#include "Settings.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The real store, with a line for each call it is given.
class RecordingStore final : public SettingsStore {
public:
    // The reference is kept, not a copy, so the real store has to outlive this object.
    explicit RecordingStore(SettingsStore& real)
        : m_real(real)
    {
    }
    // Notes the call, then hands it on unchanged, so the form under test gets the real store's
    // values and the test can count the reads.
    QList<std::optional<QString>> read(const QString& organisation, const QString& section,
                                       const QStringList& keys) override
    {
        // The line is added before the real store is asked, so a read that fails is counted too.
        // Keys stand in the order asked for, which makes the order part of any comparison.
        calls << QStringLiteral("read ") + organisation + QLatin1Char('/') + section + QLatin1Char(' ') +
                     keys.join(QLatin1Char(' '));
        return m_real.read(organisation, section, keys);
    }
    // Works like read(), with the values in the line as well: a test sees which keys went into one
    // call, in what order and with what text.
    Result<> store(const QString& organisation, const QString& section, const QList<SettingValue>& values) override
    {
        // Values go in without quotes or trimming, so a filter with a leading space shows as
        // "FileType= *.mp3".
        QString call = QStringLiteral("store ") + organisation + QLatin1Char('/') + section;
        for (const auto& [key, value] : values)
            call += QLatin1Char(' ') + key + QLatin1Char('=') + value;
        calls << call;
        return m_real.store(organisation, section, values);
    }
    // One line per call, oldest first; a test compares the whole list, so an extra call fails it
    // as surely as an absent one.
    QStringList calls;

private:
    SettingsStore& m_real;
};
} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data, if there is one. Most tests store settings through the fixture, start the form, and
// read the settings back after closing it. What is to be restored therefore has to be stored
// before the start.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row. The fixtures and forms are
    // locals of the tests, so they are already destroyed when it looks for windows left open.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void firstStartWithNothingStored();
    void storedValuesRestoredAndStoredAgain();
    void settingsReadOnceAndStoredOnce();
    void fileHoldingTheShownValuesIsLeftAsItIs_data();
    void fileHoldingTheShownValuesIsLeftAsItIs();
    void missingKeyIsWrittenAtExit();
    void laterCopysValuesStay_data();
    void laterCopysValuesStay();
    void missingDriveAndFolderAreSkipped();
    void storedDriveNotReadyAsksOnceDuringStartUp();
    void filterListHoldsSeventeenSortedEntries_data();
    void filterListHoldsSeventeenSortedEntries();
    void restoredFilterIsTheListsPosition_data();
    void restoredFilterIsTheListsPosition();
    void restoredFilterRunsTheFilterSteps_data();
    void restoredFilterRunsTheFilterSteps();
    void closeBoxStoresTheSameAsExit();
    void refusedSettingIsReportedAndTheProgramEnds_data();
    void refusedSettingIsReportedAndTheProgramEnds();
};

// With no stored filter the box shows "Mp3", which has no wildcard. As a pattern it matches
// neither a.mp3 nor b.MP3, hence the empty list and the disabled Command1.
void TestStartup::firstStartWithNothingStored()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.mp3", "b.MP3"}));
    Form1& form = fixture.start();
    QCOMPARE(form.Combo1->currentText(), QStringLiteral("Mp3"));
    QCOMPARE(form.File1->pattern(), QStringLiteral("Mp3"));
    QCOMPARE(form.File1->count(), 0);
    QVERIFY(!form.Command1->isEnabled());
    // Without an extension in the filter, exactly the methods that need one are disabled. The
    // option's name is the failure message, so a failing row can be told apart.
    for (const MethodRow& method : methodRows) {
        const auto* option = form.findChild<QRadioButton*>(method.option);
        QVERIFY2(option && option->isEnabled() == !method.needsExtension, method.option);
    }
    QCOMPARE(form.ExtText, QString());
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
    QCOMPARE(form.Dir1->path(), QStringLiteral("C:\\")); // the process's current folder
    QCOMPARE(form.File1->path(), QStringLiteral("C:\\"));
    // focusWidget() is null while no window of the application is active, so the form is activated
    // first; the activation may need the event loop, hence the retrying compare.
    QApplication::setActiveWindow(&form);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.Text1));
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

// The filter "*.MP3 " finds both one.MP3 and two.mp3, so case and the trailing space do not matter
// for matching, yet the text comes back from the store with its space. x.wav is there to show that
// the filter does leave files out.
void TestStartup::storedValuesRestoredAndStoredAgain()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/one.MP3", "Music/two.mp3", "Music/x.wav"}));
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("c:")));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, TestDrive::drivePath("Music")));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral("*.MP3 "))); // typed, not an entry
    Form1& form = fixture.start();

    QCOMPARE(form.Dir1->path(), TestDrive::drivePath("Music"));
    QCOMPARE(form.Combo1->currentText(), QStringLiteral("*.MP3 "));
    QCOMPARE(form.File1->count(), 2);
    QVERIFY(form.Command1->isEnabled());
    QVERIFY(form.Text3->isEnabled() && form.Text4->isEnabled()); // the rule ran during start-up
    QVERIFY(form.Option5->isChecked());

    // Ends the program through its own button; the stored values are read only after that, so they
    // come from the exit and not from the set-up above.
    form.Command3->click();
    QVERIFY(fixture.env.program.isEnding());
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.storedSetting(Settings::lastDrive), QStringLiteral("c:"));
    QCOMPARE(fixture.storedSetting(Settings::lastFolder), TestDrive::drivePath("Music"));
    QCOMPARE(fixture.storedSetting(Settings::fileType), QStringLiteral("*.MP3 "));
}

// Guards the number of accesses: one read of all three keys during start-up, and one store of all
// three at the end, none in between when the filter changes.
void TestStartup::settingsReadOnceAndStoredOnce()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, TestDrive::drivePath("Music")));
    // Declared after the fixture and before the form: locals are destroyed in reverse order, so
    // the form goes first and the store it uses is still there.
    RecordingStore recording(fixture.env.settings);
    const Platform real = fixture.env.platform();
    // The form is built here instead of by fixture.start(), because only the settings member is to
    // be replaced; the other five are the fixture's own.
    Form1 form(Platform{real.drives, real.files, recording, real.pictures, real.messages, real.program});
    // A form built by hand has not loaded its settings yet; this call does the start-up work.
    form.Form_Load();
    // Compared before the form is changed or closed, so this one line belongs to the start alone.
    QCOMPARE(recording.calls, QStringList{"read Peltomark/Quorvane LastDrive LastFolder FileType"});
    form.Combo1->setEditText(QStringLiteral(" *.mp3"));
    form.close();
    // The full list again, read included: typing the filter added no line, and closing added a
    // single one holding all three values.
    QCOMPARE(recording.calls,
             (QStringList{"read Peltomark/Quorvane LastDrive LastFolder FileType",
                          "store Peltomark/Quorvane LastDrive=c: LastFolder=C:\\Music FileType= *.mp3"}));
    QVERIFY(fixture.env.messages.shown().isEmpty());
}

void TestStartup::fileHoldingTheShownValuesIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("changedAndBack");
    QTest::newRow("untouched") << false;
    QTest::newRow("changed, then back") << true;
}

// The second row shows that what counts is the values at the end, not whether they were touched on
// the way: folder and filter go elsewhere and return, and the file still has to stay as it was.
void TestStartup::fileHoldingTheShownValuesIsLeftAsItIs()
{
    // The exit stores the three values, and a store that would change no byte writes nothing.
    QFETCH(bool, changedAndBack);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Other/b.txt"}));
    // Written by hand, in quotes the program would not write: a write of the file would change it.
    const QString file = fixture.env.settingsDir.filePath("Peltomark.conf");
    // The four backslashes in the source are two in the file, which the settings reader takes as
    // one: the folder is C:\Music, as the check after the start confirms.
    const QByteArray written = "[Quorvane]\nLastDrive=\"c:\"\nLastFolder=\"C:\\\\Music\"\nFileType=\" *.mp3\"\n";
    {
        // The block closes the file before the program starts, so buffered bytes are on disk when
        // stat() and the settings reader look at it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(written) == written.size());
    }
    // Taken before the start, so that a write during start-up would be noticed as well as one at
    // the exit.
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    Form1& form = fixture.start();
    QCOMPARE(form.Dir1->path(), TestDrive::drivePath("Music"));
    if (changedAndBack) {
        // Comparing with an empty Result checks that the change of folder succeeded; otherwise the
        // row would pass without having changed anything.
        QCOMPARE(form.Dir1->setPath(TestDrive::drivePath("Other")), Result<>());
        form.Combo1->setEditText(QStringLiteral(" *.txt"));
        QCOMPARE(form.Dir1->setPath(TestDrive::drivePath("Music")), Result<>());
        form.Combo1->setEditText(QStringLiteral(" *.mp3"));
    }
    form.close();
    QVERIFY(fixture.env.program.isEnding());
    QVERIFY(fixture.env.messages.shown().isEmpty());

    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    // Two ways of writing are covered: a new file renamed over the old one would have another
    // inode, and a rewrite in place would have a later modification time, down to the nanoseconds.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), written);
    // Hidden entries are included so that a temporary or lock file left beside the settings would
    // show up too.
    QCOMPARE(QDir(fixture.env.settingsDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Peltomark.conf"});
}

void TestStartup::missingKeyIsWrittenAtExit()
{
    // A file without FileType starts on its default, and the exit stores it like the others,
    // though the shown filter is that default still.
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    const QString file = fixture.env.settingsDir.filePath("Peltomark.conf");
    {
        QFile out(file);
        // Only two of the three keys are written. The backslash is doubled in the file here as
        // well, this time without quotes around the value.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("[Quorvane]\nLastDrive=c:\nLastFolder=C:\\\\Music\n") > 0);
    }
    Form1& form = fixture.start();
    QCOMPARE(form.Dir1->path(), TestDrive::drivePath("Music"));
    QCOMPARE(form.Combo1->currentText(), QStringLiteral("Mp3"));
    form.close();
    QVERIFY(fixture.env.program.isEnding());
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The two lines already there keep their bytes and order, and the new key is added after them.
    QCOMPARE(in.readAll(), QByteArray("[Quorvane]\nLastDrive=c:\nLastFolder=C:\\\\Music\nFileType=Mp3\n"));
}

void TestStartup::laterCopysValuesStay_data()
{
    QTest::addColumn<QString>("laterFolder"); // the folder the later copy ends on
    QTest::newRow("the later one changed nothing") << "Music";
    QTest::newRow("the later one changed its folder") << "Other";
}

// Order matters here: both copies start before either ends, so the later one still shows " *.mp3"
// when the earlier one stores " *.txt". When the later one closes, its own value replaces that.
void TestStartup::laterCopysValuesStay()
{
    // Two copies of the program start on one settings file; the earlier one to end changes the
    // filter. Each copy stores what it shows, so the file ends with the later copy's values.
    QFETCH(QString, laterFolder);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Other/b.mp3"}));
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("c:")));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, TestDrive::drivePath("Music")));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")));
    Form1& earlier = fixture.start();
    // The later copy: the same settings and drives, a program and message box of its own.
    TestProgram laterProgram;
    // Being separate from the fixture's, these show which copy ended and which one put up a box.
    // They stand before the form that refers to them, so they are destroyed after it.
    ScriptedMessageBox laterMessages;
    const Platform shared = fixture.env.platform();
    Form1 later(Platform{shared.drives, shared.files, shared.settings, shared.pictures, laterMessages, laterProgram});
    later.Form_Load();
    QCOMPARE(later.Dir1->path(), TestDrive::drivePath("Music"));

    earlier.Combo1->setEditText(QStringLiteral(" *.txt"));
    earlier.close();
    // Confirms the state in between: the earlier copy's filter did reach the file, so the final "
    // *.mp3" can only have been written by the later copy.
    QCOMPARE(fixture.storedSetting(Settings::fileType), QStringLiteral(" *.txt"));

    // In the first row this sets the folder already shown, in the second it moves from Music to
    // Other.
    QCOMPARE(later.Dir1->setPath(TestDrive::drivePath(laterFolder)), Result<>());
    later.close();
    QVERIFY(laterProgram.isEnding());
    QVERIFY(fixture.env.messages.shown().isEmpty() && laterMessages.shown().isEmpty());
    QCOMPARE((QStringList{fixture.storedSetting(Settings::lastDrive), fixture.storedSetting(Settings::lastFolder),
                          fixture.storedSetting(Settings::fileType)}),
             (QStringList{"c:", TestDrive::drivePath(laterFolder), " *.mp3"}));
}

// A stored drive that does not exist and a folder that has been removed are passed over without a
// box. The start stays on c: and C:\, and a.txt in that folder is the one file the restored filter
// finds.
void TestStartup::missingDriveAndFolderAreSkipped()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.txt"}));
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("q: [gone]")));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, TestDrive::drivePath("Removed")));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral(" *.txt")));
    Form1& form = fixture.start();
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
    QCOMPARE(form.Dir1->path(), QStringLiteral("C:\\"));
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.txt")); // later steps still ran
    QCOMPARE(form.File1->count(), 1);
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

// Unlike a drive that does not exist, a drive that is there but not ready is reported, once, and
// the start then stays on c:.
void TestStartup::storedDriveNotReadyAsksOnceDuringStartUp()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("d: [CD]")));
    // The answer has to be lined up before Form_Load, as the box comes up inside that call.
    fixture.env.messages.expect(MessageBox::Ok);
    // Built directly and not shown, so that the form's visibility can be checked right after
    // Form_Load.
    Form1 form(fixture.env.platform());
    form.Form_Load(); // the window is not shown yet when the box comes
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(fixture.env.messages.shown().first().prompt,
             QStringLiteral("Cannot Rename Files on a Removable Devices  "));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
}

void TestStartup::filterListHoldsSeventeenSortedEntries_data()
{
    QTest::addColumn<QString>("stored");
    // The null string stands for "store nothing", which the test recognises by isEmpty().
    QTest::newRow("nothing stored") << QString();
    QTest::newRow("an entry stored") << " *.mp3";
    QTest::newRow("a typed filter stored") << "*.flac";
}

// Whatever was stored, the list keeps the same entries: neither the typed "*.flac" nor the default
// "Mp3" is added to it, though each is shown in the edit field.
void TestStartup::filterListHoldsSeventeenSortedEntries()
{
    QFETCH(QString, stored);
    MainWindowFixture fixture;
    if (!stored.isEmpty())
        QVERIFY(fixture.storeSetting(Settings::fileType, stored));
    Form1& form = fixture.start();
    QStringList entries;
    for (int i = 0; i < form.Combo1->count(); ++i)
        entries << form.Combo1->itemText(i);
    // Each entry begins with a space, which belongs to its text; the comparison covers the order
    // as well.
    const QStringList expected{" *.avi", " *.bmp", " *.dat", " *.doc", " *.gif", " *.ico", " *.jpg", " *.mp3", " *.mpg",
                               " *.ppt", " *.ram", " *.rtf", " *.swf", " *.txt", " *.wav", " *.wma", " *.xls"};
    QCOMPARE(entries, expected);
    QCOMPARE(form.Combo1->currentText(), stored.isEmpty() ? QStringLiteral("Mp3") : stored);
    form.close();
}

void TestStartup::restoredFilterIsTheListsPosition_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("step"); // the key pressed, or "wheel" for one notch towards the user
    QTest::addColumn<QString>("shown");
    QTest::newRow("an entry, Down") << " *.avi"
                                    << "Down"
                                    << " *.bmp";
    QTest::newRow("an entry, one wheel notch") << " *.avi"
                                               << "wheel"
                                               << " *.bmp";
    QTest::newRow("the last entry, Up") << " *.xls"
                                        << "Up"
                                        << " *.wma";
    QTest::newRow("a typed filter, Down: the first entry") << "*.flac"
                                                           << "Down"
                                                           << " *.avi";
}

// The restored text has to set the list's current position too, or the first key press would start
// from the wrong place. From " *.avi", the first entry, Down gives the second, " *.bmp"; from "
// *.xls", the last, Up gives " *.wma". A typed filter has no position, so Down goes to the first
// entry.
void TestStartup::restoredFilterIsTheListsPosition()
{
    QFETCH(QString, stored);
    QFETCH(QString, step);
    QFETCH(QString, shown);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.bmp", "b.wma", "c.avi"}));
    QVERIFY(fixture.storeSetting(Settings::fileType, stored));
    Form1& form = fixture.start();
    QCOMPARE(form.Combo1->currentText(), stored);
    // The window must be active before the box can really have the focus, which the keys depend
    // on.
    fixture.activate();
    form.Combo1->setFocus();
    QTRY_VERIFY(form.Combo1->hasFocus());
    if (step == QLatin1String("wheel")) {
        const QPointF middle = QRectF(form.Combo1->rect()).center();
        // Qt counts wheel angles in eighths of a degree, so -120 is one usual notch of 15 degrees,
        // and the minus sign means towards the user.
        QWheelEvent notch(middle, form.Combo1->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers before it returns, so the new text can be checked at once.
        QApplication::sendEvent(form.Combo1, &notch);
    } else {
        QTest::keyClick(form.Combo1, step == QLatin1String("Down") ? Qt::Key_Down : Qt::Key_Up);
    }
    QCOMPARE(form.Combo1->currentText(), shown);
    // The box shows " *.bmp" with its space while the file list gets "*.bmp".
    QCOMPARE(form.File1->pattern(), shown.trimmed()); // the pick ran the filter steps
    form.close();
}

void TestStartup::restoredFilterRunsTheFilterSteps_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("extensionMethods");
    QTest::addColumn<QString>("extension");
    // The box's own text, which it shows before the start sets the restored one.
    QTest::newRow("the box's own text") << "Combo1" << QStringList{"Combo1"} << false << QString();
    QTest::newRow("an entry") << " *.txt" << QStringList{"Combo1.txt"} << true << ".txt";
}

// The first row is the hard case: setting a text the box already shows signals no change, so a
// start that relied on that signal would skip the filter steps. The file named Combo1 makes the
// difference visible, because it is listed and Command1 enabled only if the steps ran.
void TestStartup::restoredFilterRunsTheFilterSteps()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, listed);
    QFETCH(bool, extensionMethods);
    QFETCH(QString, extension);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Combo1", "Combo1.txt", "a.mp3"}));
    QVERIFY(fixture.storeSetting(Settings::fileType, stored));
    Form1& form = fixture.start();
    QCOMPARE(form.Combo1->currentText(), stored);
    QCOMPARE(form.File1->pattern(), stored.trimmed());
    QCOMPARE(fixture.entries(), listed);
    QVERIFY(form.Command1->isEnabled());
    QCOMPARE(form.ExtText, extension);
    for (const MethodRow& method : methodRows) {
        const auto* option = form.findChild<QRadioButton*>(method.option);
        // With an extension in the filter every option is enabled; without one, those that need no
        // extension. For " *.txt" the right side is true for each row, for "Combo1" it is
        // !needsExtension.
        QVERIFY2(option && option->isEnabled() == (extensionMethods || !method.needsExtension), method.option);
    }
    QCOMPARE(form.Text3->isEnabled(), extensionMethods);
    form.close();
}

void TestStartup::closeBoxStoresTheSameAsExit()
{
    // Each run gets a fixture of its own, so the second cannot find the first one's settings. The
    // lambda returns a value, which QVERIFY's plain return does not allow, so a failed set-up
    // comes back as a text that cannot equal the expected list.
    const auto run = [](bool useExit) -> QStringList {
        MainWindowFixture fixture;
        if (!fixture.env.drive.createFiles({"Songs/a.mp3"}))
            return {QStringLiteral("file not made")};
        Form1& form = fixture.start();
        if (!form.Dir1->setPath(TestDrive::drivePath("Songs")))
            return {QStringLiteral("folder not set")};
        form.Combo1->setEditText(QStringLiteral("  *.mp3"));
        if (useExit)
            QTest::mouseClick(form.Command3, Qt::LeftButton);
        else
            form.windowHandle()->close(); // as the window system does for the close box
        // Read while the fixture still exists. The last element is "1" when the program is ending,
        // so that is compared along with the settings.
        return QStringList{fixture.storedSetting(Settings::lastDrive), fixture.storedSetting(Settings::lastFolder),
                           fixture.storedSetting(Settings::fileType), QString::number(fixture.env.program.isEnding())};
    };
    const QStringList byExit = run(true);
    const QStringList byCloseBox = run(false);
    // One run is checked against literal values first; comparing the two only with each other
    // would also pass if both went wrong in the same way. The two leading spaces of the filter
    // have to survive.
    QCOMPARE(byExit, (QStringList{"c:", "C:\\Songs", "  *.mp3", "1"}));
    QCOMPARE(byCloseBox, byExit);
}

void TestStartup::refusedSettingIsReportedAndTheProgramEnds_data()
{
    QTest::addColumn<bool>("stored"); // the last run's drive and folder were stored
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("named"); // the settings the report names
    // Drive and folder are stored as the start will show them, so only the filter differs from
    // what was read.
    QTest::newRow("the filter alone changed") << true << " *.txt"
                                              << "The setting FileType";
    // FileType is not in the file here either, but it is left out of the report because the shown
    // filter is the default the next start will use anyway.
    QTest::newRow("nothing stored, the filter not changed") << false << "Mp3"
                                                            << "The settings LastDrive and LastFolder";
    QTest::newRow("all three changed") << false << " *.txt"
                                       << "The settings LastDrive, LastFolder and FileType";
    // Stored all the same, and not one of them was.
    QTest::newRow("nothing changed") << true << "Mp3"
                                     << "The settings LastDrive, LastFolder and FileType";
}

// The settings are stored, and the program started, while the file is still usable; only then is
// its place taken by a folder. The refusal therefore meets the store at the exit and not the read
// at the start.
void TestStartup::refusedSettingIsReportedAndTheProgramEnds()
{
    QFETCH(bool, stored);
    QFETCH(QString, filter);
    QFETCH(QString, named);
    MainWindowFixture fixture;
    if (stored) {
        // These are the values a start without settings arrives at, so this run does not change
        // them.
        QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("c:")));
        QVERIFY(fixture.storeSetting(Settings::lastFolder, QStringLiteral("C:\\")));
    }
    Form1& form = fixture.start();
    form.Combo1->setEditText(filter);
    // A folder where the settings file should be: no user, root included, can write it.
    const QString file = fixture.env.settingsDir.filePath("Peltomark.conf");
    // In the rows with nothing stored there may be no file to remove; in the others it has to go,
    // or the folder could not be made under its name.
    QVERIFY(!QFile::exists(file) || QFile::remove(file));
    QVERIFY(QDir().mkpath(file));
    // Lined up before close(), which puts up the report and waits for the answer.
    fixture.env.messages.expect(MessageBox::Ok);
    form.close();
    QCOMPARE(fixture.env.messages.shown().size(), 1); // one write, one report
    const auto& box = fixture.env.messages.shown().first();
    // Named: the settings this run changed, which the next start will not find.
    QCOMPARE(box.prompt, named + QStringLiteral(" could not be stored: Path/File access error (") + file +
                             QStringLiteral(" is a folder)"));
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.icon, MessageBox::Icon::Exclamation);
    // A failed store does not keep the program open: once the report is answered, it ends as
    // usual.
    QVERIFY(fixture.env.program.isEnding());
}

// Supplies main() with a QApplication and runs the tests. The moc output is included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
