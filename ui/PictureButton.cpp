// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureButton.h"

#include "Artwork.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
const QColor wordColour(128, 0, 0); // the colour the word pictures are drawn in
constexpr qreal minimumContrast = 4.5;
// A pressed face is drawn darker than the palette's (Fusion: 10 %); the word must stay readable on it.
constexpr int pressedDarker = 120;

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

qreal contrast(const QColor& a, const QColor& b)
{
    const qreal one = luminance(a), other = luminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The face, or the nearest lighter and greyer one on which the word is readable; white at worst.
QColor readableFace(const QColor& face)
{
    QColor readable = face.toHsv();
    while (contrast(wordColour, readable.darker(pressedDarker)) < minimumContrast) {
        readable.setHsv(readable.hsvHue(), std::max(0, readable.hsvSaturation() - 8),
                        std::min(255, readable.value() + 8));
        if (readable.value() == 255 && readable.hsvSaturation() == 0)
            break;
    }
    return readable.toRgb();
}
} // namespace

PictureButton::PictureButton(QWidget* parent)
    : QPushButton(parent)
{
    setIconSize(QSize(48, 48));
    setAutoDefault(false);
    setDefault(false);
    fitFace();
}

void PictureButton::setWord(const QString& word)
{
    setIcon(QIcon(Artwork::wordPicture(word, devicePixelRatioF())));
    setAccessibleName(word);
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // One press per key stroke: a held key does not start a second rename.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PictureButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        fitFace();
}

void PictureButton::fitFace()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // The palette the button would have of its own, from its window or the application.
    const QPalette natural = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QPalette fitted = natural;
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor face = natural.color(group, QPalette::Button);
        const QColor readable = readableFace(face);
        if (readable == face)
            continue;
        changed = true;
        // The bevel and the text follow the face, as they would in a palette made from it.
        fitted.setColor(group, QPalette::Button, readable);
        fitted.setColor(group, QPalette::Light, readable.lighter(150));
        fitted.setColor(group, QPalette::Midlight, readable.lighter(115));
        fitted.setColor(group, QPalette::Mid, readable.darker(150));
        fitted.setColor(group, QPalette::Dark, readable.darker(200));
        fitted.setColor(group, QPalette::ButtonText, Qt::black);
    }
    setPalette(changed ? fitted : QPalette());
    m_fitting = false;
}
