// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's four frames: drawn as the style draws a group box, and without loading the
// image plugins, which the style's own way of reading its frame picture loads, every one.
#include "MainWindowFixture.h"

#include <QFile>
#include <QGroupBox>
#include <QStyle>
#include <QImage>
#include <QtTest>

namespace {

// The image plugins this process has loaded so far.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList plugins;
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        if (at >= 0 && !plugins.contains(QString::fromLocal8Bit(line.mid(at))))
            plugins << QString::fromLocal8Bit(line.mid(at));
    }
    return plugins;
}

} // namespace

class TestGroupBoxFrames : public QObject {
    Q_OBJECT
private slots:
    void shownWithoutLoadingImagePlugins();
    void drawnAsTheStyleDrawsThem_data();
    void drawnAsTheStyleDrawsThem();
    void otherStylesDrawTheirOwn();
    void cleanup();
};

// First, while this process has read no picture yet.
void TestGroupBoxFrames::shownWithoutLoadingImagePlugins()
{
    QVERIFY2(loadedImagePlugins().isEmpty(), qPrintable(loadedImagePlugins().join(QLatin1Char(' '))));
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    form.grab(); // every control painted
    QVERIFY2(loadedImagePlugins().isEmpty(), qPrintable(loadedImagePlugins().join(QLatin1Char(' '))));
    form.close();
}

void TestGroupBoxFrames::drawnAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("frame");
    for (const char* frame : {"Frame1", "Frame2", "Frame3", "Frame4"})
        QTest::newRow(frame) << QString::fromLatin1(frame);
}

void TestGroupBoxFrames::drawnAsTheStyleDrawsThem()
{
    QFETCH(QString, frame);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    auto* box = form.findChild<QGroupBox*>(frame);
    QVERIFY(box);
    // The same group box as the style of the application draws it, with nothing inside.
    QGroupBox plain;
    plain.setFont(box->font());
    plain.setPalette(box->palette());
    plain.resize(box->size());
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
    const QImage drawn = box->grab().toImage();
    const QImage expected = plain.grab().toImage();
    QCOMPARE(drawn.size(), expected.size());
    QVERIFY(drawn.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32));
}

void TestGroupBoxFrames::otherStylesDrawTheirOwn()
{
    const QString fusion = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Windows"));
    const auto restore = qScopeGuard([&] { QApplication::setStyle(fusion); });
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    for (const char* frame : {"Frame1", "Frame2", "Frame3", "Frame4"})
        QCOMPARE(form.findChild<QGroupBox*>(QLatin1String(frame))->style(), QApplication::style());
}

void TestGroupBoxFrames::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

QTEST_MAIN(TestGroupBoxFrames)
#include "tst_groupboxframes.moc"
