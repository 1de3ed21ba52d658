// SPDX-License-Identifier: GPL-3.0-or-later

// The word pictures of Rename, Exit, Apply and Cancel stay readable on the button face under any
// palette: rendered as the user sees them, the word against the face keeps a WCAG contrast of at
// least 4.5:1, pressed and focused too, and pressing and focusing still show.
#include "Form2.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {
// WCAG 2 relative luminance and contrast ratio.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}
double contrast(QRgb a, QRgb b)
{
    const double one = luminance(a), other = luminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// A dark theme's palette: light text on dark faces, as the GTK theme Adwaita-dark and most dark
// Qt palettes have it.
QPalette darkPalette(const QColor& window, const QColor& button)
{
    QPalette palette(button, window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Base, window.darker(120));
        palette.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
    }
    return palette;
}

struct Measured {
    double contrast = 0; // the word against the darkest pixel of the face
    int wordPixels = 0;
    QImage image;
};

// The word's pixels are those of its colour, dark red, inside its strokes; the face's are those
// without a red cast, inside the border.
Measured measure(QPushButton* button)
{
    Measured measured;
    measured.image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = measured.image.rect().adjusted(3, 3, -3, -3);
    std::optional<QRgb> darkestFace;
    QRgb word = qRgb(128, 0, 0);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = measured.image.pixel(x, y);
            const int redCast = qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel));
            if (qAbs(qRed(pixel) - 128) <= 6 && qGreen(pixel) <= 6 && qBlue(pixel) <= 6) {
                ++measured.wordPixels;
                word = pixel;
            } else if (redCast <= 2 && (!darkestFace || luminance(pixel) < luminance(*darkestFace))) {
                darkestFace = pixel;
            }
        }
    }
    if (darkestFace)
        measured.contrast = contrast(word, *darkestFace);
    return measured;
}
} // namespace

class TestButtonFaces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_palette = QApplication::palette(); }
    void cleanup()
    {
        QApplication::setPalette(m_palette);
        QVERIFY(MainWindowFixture::nothingLeftOpen());
    }
    void wordsReadableOnTheFace_data();
    void wordsReadableOnTheFace();

private:
    QPalette m_palette;
};

void TestButtonFaces::wordsReadableOnTheFace_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("beforeStart"); // else the theme changes while the windows are open
    const QPalette light = QApplication::style()->standardPalette();
    const QPalette adwaitaDark = darkPalette(QColor(0x35, 0x35, 0x35), QColor(0x43, 0x43, 0x43));
    QTest::newRow("light") << light << true;
    QTest::newRow("dark, faces #434343") << adwaitaDark << true;
    QTest::newRow("dark, chosen while running") << adwaitaDark << false;
    QTest::newRow("mid grey") << darkPalette(QColor(0x70, 0x70, 0x70), QColor(0x80, 0x80, 0x80)) << true;
    QTest::newRow("dark blue") << darkPalette(QColor(0x1b, 0x23, 0x33), QColor(0x1e, 0x2a, 0x44)) << true;
}

void TestButtonFaces::wordsReadableOnTheFace()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeStart);
    if (beforeStart)
        QApplication::setPalette(palette);
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3"}, QStringLiteral("a.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.activate();
    if (!beforeStart)
        QApplication::setPalette(palette);
    QTRY_COMPARE(form.palette().color(QPalette::Button),
                 palette.color(QPalette::Button)); // the theme reached the window

    const std::pair<const char*, QPushButton*> buttons[] = {
        {"Rename", form.Command1}, {"Exit", form.Command3}, {"Apply", dialog->Command2}, {"Cancel", dialog->Command1}};
    for (const auto& [word, button] : buttons) {
        QVERIFY2(button->isEnabled(), word);
        const Measured plain = measure(button);
        button->setDown(true);
        const Measured pressed = measure(button);
        button->setDown(false);
        QApplication::setActiveWindow(button->window());
        button->setFocus(Qt::ShortcutFocusReason);
        QVERIFY2(button->hasFocus(), word);
        const Measured focused = measure(button);
        button->clearFocus();

        for (const auto& [state, measured] : {std::pair{"", &plain}, {" pressed", &pressed}, {" focused", &focused}}) {
            const QByteArray what = QByteArray(word) + state;
            QVERIFY2(measured->wordPixels >= 10, what + ": the word is not in the picture");
            QVERIFY2(measured->contrast >= 4.5, what + ": contrast " + QByteArray::number(measured->contrast, 'f', 2));
        }
        QVERIFY2(pressed.image != plain.image, QByteArray(word) + ": pressing does not show");
        QVERIFY2(focused.image != plain.image, QByteArray(word) + ": the focus does not show");
    }
    form.close();
}

QTEST_MAIN(TestButtonFaces)
#include "tst_buttonfaces.moc"
