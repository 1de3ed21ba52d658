// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader hears of the file list's selection: the first row a change selects and the
// first it deselects, as of any list, Ctrl+A over every row included; and of the focus in the
// folder and the file list: a new current row is said to have the focus only while the list has it. The list runs on a
// desktop session of its own with the accessibility bus, where Qt's bridge is active; without one the suite skips,
// saying why.
#include "AtSpiSession.h"
#include "DirListBox.h"
#include "FileListBox.h"
#include "HostFileSystem.h"
#include "MainWindowFixture.h"
#include "TestDrive.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <utility>

namespace {

AtSpiSession* session = nullptr;

QStringList& heard()
{
    static QStringList events;
    return events;
}

// The selection events of the bridge, as "added 2" or "removed 0", while it lives.
class SelectionEvents {
public:
    SelectionEvents()
    {
        heard().clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::SelectionAdd || event->type() == QAccessible::SelectionRemove)
                heard() << QStringLiteral("%1 %2")
                               .arg(QLatin1String(event->type() == QAccessible::SelectionAdd ? "added" : "removed"))
                               .arg(event->child());
        });
    }
    ~SelectionEvents() { QAccessible::installUpdateHandler(nullptr); }
    // What was heard since the last call.
    QStringList take() { return std::exchange(heard(), {}); }
};

QStringList& focusHeard()
{
    static QStringList events;
    return events;
}

// The focus events the bridge is given for one widget, as "focus 2" (the row), while it lives.
class FocusEvents {
public:
    explicit FocusEvents(QObject* of)
    {
        focusHeard().clear();
        watched = of;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::Focus && event->object() == watched)
                focusHeard() << QStringLiteral("focus %1").arg(event->child());
        });
    }
    ~FocusEvents() { QAccessible::installUpdateHandler(nullptr); }
    QStringList take() { return std::exchange(focusHeard(), {}); }

private:
    static inline QObject* watched = nullptr;
};

void clickRow(FileListBox& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualRect(list.model()->index(row, 0)).center());
}

QList<int> selectedRows(const FileListBox& list)
{
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.isEntrySelected(row))
            rows << row;
    }
    return rows;
}

} // namespace

class TestListAccessibility : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }

    void screenReaderHearsOfTheSelection()
    {
        if (!session->running())
            QSKIP(qPrintable(QStringLiteral("no AT-SPI session: ") + session->reason()));
        QTRY_VERIFY(QAccessible::isActive()); // once the bridge has found the bus
        TestDrive drive;
        QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/c.mp3", "Music/d.mp3", "Music/e.mp3"}));
        HostFileSystem files(drive.drives());
        FileListBox list(files);
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.setPath(QStringLiteral("C:\\Music")), Result<>());

        SelectionEvents events;
        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(events.take(), QStringList{"added 0"});
        clickRow(list, 3);
        QCOMPARE(selectedRows(list), QList<int>{3});
        QCOMPARE(events.take(), QStringList{"removed 0"});
        clickRow(list, 1, Qt::ControlModifier);
        QCOMPARE(events.take(), QStringList{"added 1"});
        clickRow(list, 4, Qt::ShiftModifier);
        QCOMPARE(selectedRows(list), (QList<int>{1, 2, 3, 4}));
        // The selection model hands the new rows over as two ranges, the row clicked first.
        QCOMPARE(events.take(), QStringList{"added 4"});
        list.close();
    }

    // A change of the current row while the focus is in another box (a batch's refresh, another
    // folder opened by the program) says nothing of the focus; the same change with the focus in
    // the list tells of the row.
    void currentRowIsFocusedOnlyWithTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("listHasFocus");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("file list, focus elsewhere") << "File1" << false << QStringList();
        QTest::newRow("file list, focus in it") << "File1" << true << QStringList{"focus 2"};
        QTest::newRow("folder list, focus elsewhere") << "Dir1" << false << QStringList();
        QTest::newRow("folder list, focus in it") << "Dir1" << true << QStringList{"focus 2"};
    }

    void currentRowIsFocusedOnlyWithTheList()
    {
        QFETCH(QString, list);
        QFETCH(bool, listHasFocus);
        QFETCH(QStringList, expected);
        if (!session->running())
            QSKIP(qPrintable(QStringLiteral("no AT-SPI session: ") + session->reason()));
        QTRY_VERIFY(QAccessible::isActive());
        TestDrive drive;
        QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/c.mp3", "Music/Live/d.mp3"}));
        HostFileSystem files(drive.drives());

        QWidget window;
        auto* box = new QLineEdit(&window);
        auto* fileList = new FileListBox(files, &window);
        auto* folderList = new DirListBox(drive.drives(), files, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(fileList);
        layout->addWidget(folderList);
        window.resize(240, 480);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(fileList->setPath(QStringLiteral("C:\\Music")), Result<>());
        QCOMPARE(folderList->setPath(QStringLiteral("C:\\Music")), Result<>());
        ListBoxView* view = list == QLatin1String("File1") ? static_cast<ListBoxView*>(fileList) : folderList;
        (listHasFocus ? static_cast<QWidget*>(view) : box)->setFocus();
        QTRY_VERIFY(listHasFocus ? view->hasFocus() : box->hasFocus());

        FocusEvents events(view);
        // Row 2: the file list's c.mp3; the folder list's Live, below C:\ and Music.
        view->setCurrentIndex(view->model()->index(2, 0));
        QCOMPARE(view->currentIndex().row(), 2);
        QCOMPARE(events.take(), expected);
        window.close();
    }
};

int main(int argc, char* argv[])
{
    AtSpiSession atSpi; // before the application, which reads the session's environment
    session = &atSpi;
    QApplication application(argc, argv);
    TestListAccessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listaccessibility.moc"
