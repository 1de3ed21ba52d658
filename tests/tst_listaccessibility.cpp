// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader hears of the file list's selection: the first row a change selects and the
// first it deselects, as of any list, Ctrl+A over every row included. The list runs on a desktop
// session of its own with the accessibility bus, where Qt's bridge is active; without one the
// suite skips, saying why.
#include "AtSpiSession.h"
#include "FileListBox.h"
#include "HostFileSystem.h"
#include "MainWindowFixture.h"
#include "TestDrive.h"

#include <QAccessible>
#include <QApplication>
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
