// SPDX-License-Identifier: GPL-3.0-or-later

// The Rename File dialog: opened on the current entry, Apply, Cancel, the close box, placement.
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"
#include "Settings.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

// Drives the Rename File dialog through the main window: a fixture fills a folder, opens the
// dialog on an entry and may type a name, then the test clicks or presses a key and checks the
// dialog, the file list and the folder on disk. The dialog belongs to the main window, which is
// asked whether it still exists. A successful Apply, Cancel and the close box destroy it, while a
// failed Apply leaves it open with the text as typed. Tests end by closing the main window or by
// ending the program through it.
class TestRenameDialog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void enterOpensWithTheCurrentName();
    void applyRenamesTrimmedAndCloses();
    void applyOntoExistingNameAsksNothingElse();
    void failedApplyIsSilent_data();
    void failedApplyIsSilent();
    void cancelAndCloseBoxDestroy();
    void clickFeedsTheOpenDialog();
    void enterAndEscapePressNeitherButton();
    void applyInRootFolder();
    void exitWhileOpenAppliesNothing();
};

void TestRenameDialog::enterOpensWithTheCurrentName()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("b.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Text1->text(), QStringLiteral("b.mp3"));
    QTRY_VERIFY(dialog->Text1->hasFocus()); // the name box comes first in the tab order
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename File"));
    QCOMPARE(dialog->size(), QSize(221, 82)); // 3315 x 1230 twips
    QVERIFY(dialog->Text1->font().bold());
    QCOMPARE(dialog->Command2->accessibleName(), QStringLiteral("Apply"));
    QCOMPARE(dialog->Command1->accessibleName(), QStringLiteral("Cancel"));
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool)); // no taskbar button
    // Below the Preview window's column, which reading its height created, hidden.
    QVERIFY(form.form3Exists() && !form.form3().isVisible());
    const QRect main = form.frameGeometry();
    // The hidden Preview window's outer height: its client height and the main window's frame.
    const int previewHeight = 170 + form.frameGeometry().height() - form.geometry().height();
    QCOMPARE(dialog->frameGeometry().topLeft(), QPoint(main.left() + main.width(), main.top() + previewHeight));
    // Tab order: name box, Cancel, Apply.
    QCOMPARE(dialog->Text1->nextInFocusChain(), static_cast<QWidget*>(dialog->Command1));
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(dialog->Command1->nextInFocusChain(), static_cast<QWidget*>(dialog->Command2));
    form.close();
}

void TestRenameDialog::applyRenamesTrimmedAndCloses()
{
    MainWindowFixture fixture;
    Form2* dialog =
        fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"), QStringLiteral("  new name.mp3 "));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    // The dialog is deleted some time after the click, so the plain pointer must not be used from
    // then on; this one turns null when the object goes.
    QPointer<Form2> opened = dialog;
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"b.mp3", "new name.mp3"}));
    QVERIFY(!form.form2Exists());
    // The main window gives the dialog up at once, but the object itself may need the event loop
    // to run before it is gone, hence the wait.
    QTRY_VERIFY(opened.isNull());
    QCOMPARE(form.File1->count(), 2);
    QCOMPARE(form.File1->entry(1), QStringLiteral("new name.mp3")); // re-read
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

void TestRenameDialog::applyOntoExistingNameAsksNothingElse()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"), QStringLiteral("b.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QVERIFY(fixture.env.drive.createFiles({"Music/c.mp3"})); // not listed until something re-reads
    // The answer has to be queued before the click, because the message box comes up while the
    // click is being handled.
    fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);

    QCOMPARE(fixture.env.messages.shown().size(), 1);
    const auto& box = fixture.env.messages.shown().first();
    QCOMPARE(box.prompt, QStringLiteral("Filename already exists"));
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.title, QStringLiteral("Kestrune"));
    QVERIFY(form.form2Exists() && dialog->isVisible());
    QCOMPARE(dialog->Text1->text(), QStringLiteral("b.mp3"));
    // The content of each file is its original path, so these two lines show that neither file was
    // moved or overwritten.
    QCOMPARE(fixture.env.drive.content("Music/a.mp3"), QByteArray("Music/a.mp3"));
    QCOMPARE(fixture.env.drive.content("Music/b.mp3"), QByteArray("Music/b.mp3"));
    // The folder now holds three files; a count still at 2 shows that the refused Apply did not
    // read the list again.
    QCOMPARE(form.File1->count(), 2);
    form.close();
}

void TestRenameDialog::failedApplyIsSilent_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("typed");
    // Apply trims the name, so three blanks leave nothing to rename to.
    QTest::newRow("blanks only") << QStringList{"a.mp3"} << "   ";
    // An empty folder gives the list no entry, so the dialog opens with an empty box and has no
    // file to rename.
    QTest::newRow("no current entry") << QStringList{} << "x.mp3";
    // The backslash makes this a path into a subfolder that does not exist.
    QTest::newRow("folder missing") << QStringList{"a.mp3"} << "Nowhere\\a.mp3";
}

void TestRenameDialog::failedApplyIsSilent()
{
    QFETCH(QStringList, files);
    QFETCH(QString, typed);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), files));
    Form1& form = fixture.form();
    // Return is sent to the list directly, since one row has no entry that the dialog could be
    // opened on by name.
    QTest::keyClick(form.File1, Qt::Key_Return);
    Form2& dialog = form.form2();
    QCOMPARE(dialog.Text1->text(), files.isEmpty() ? QString() : files.first());
    dialog.Text1->setText(typed);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QVERIFY(form.form2Exists() && dialog.isVisible());
    // The text stays exactly as typed, blanks included: trimming applies to the name used, not to
    // the box.
    QCOMPARE(dialog.Text1->text(), typed);
    QCOMPARE(fixture.env.drive.filesIn("Music"), files);
    form.close();
}

void TestRenameDialog::cancelAndCloseBoxDestroy()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3"}, QStringLiteral("a.mp3"), QStringLiteral("z.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    QVERIFY(!form.form2Exists());

    // Opened anew, the box shows the entry's name and not "z.mp3": text typed before Cancel is
    // lost with the old dialog.
    Form2* again = fixture.openRenameDialog(QStringLiteral("a.mp3"));
    QVERIFY(again);
    QCOMPARE(again->Text1->text(), QStringLiteral("a.mp3"));
    // Closing the native window takes the way of the title bar's close box, not that of a button.
    again->windowHandle()->close();
    QVERIFY(!form.form2Exists());
    QCOMPARE(fixture.env.drive.filesIn("Music"), QStringList{"a.mp3"});
    form.close();
}

void TestRenameDialog::clickFeedsTheOpenDialog()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"), QStringLiteral("typed"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    // A click on another entry overwrites what was typed, so an Apply after it would start from
    // "b.mp3".
    QVERIFY(fixture.clickEntry(QStringLiteral("b.mp3")));
    QCOMPARE(dialog->Text1->text(), QStringLiteral("b.mp3"));
    form.close();
}

void TestRenameDialog::enterAndEscapePressNeitherButton()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3"}, QStringLiteral("a.mp3"), QStringLiteral("b.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QTest::keyClick(dialog->Text1, Qt::Key_Escape);
    QVERIFY(form.form2Exists() && dialog->isVisible());
    QCOMPARE(fixture.env.drive.filesIn("Music"), QStringList{"a.mp3"});
    // In a Qt dialog Return presses the default button, so neither button may become one.
    QVERIFY(!dialog->Command1->isDefault() && !dialog->Command2->isDefault());
    form.close();
}

void TestRenameDialog::applyInRootFolder()
{
    MainWindowFixture fixture;
    // An empty folder name means the drive's root, whose path "C:\" already ends in a backslash,
    // unlike "C:\Music".
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.mp3"), {"a.mp3"}));
    Form2* opened = fixture.openRenameDialog(QStringLiteral("a.mp3"));
    QVERIFY(opened);
    Form2& dialog = *opened;
    dialog.Text1->setText(QStringLiteral("b.mp3"));
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QCOMPARE(fixture.env.drive.filesIn(), QStringList{"b.mp3"});
    fixture.form().close();
}

void TestRenameDialog::exitWhileOpenAppliesNothing()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3"}, QStringLiteral("a.mp3"), QStringLiteral("typed.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QVERIFY(fixture.env.program.isEnding());
    // The dialog is only hidden at this point, so its pointer can still be read.
    QVERIFY(!dialog->isVisible());
    // The typed name was valid and free, so an Apply on the way out would show here as
    // "typed.mp3".
    QCOMPARE(fixture.env.drive.filesIn("Music"), QStringList{"a.mp3"});
}

QTEST_MAIN(TestRenameDialog)
#include "tst_renamedialog.moc"
