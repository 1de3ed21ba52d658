// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureButton.h"

#include "Artwork.h"

#include <QKeyEvent>

PictureButton::PictureButton(QWidget* parent)
    : QPushButton(parent)
{
    setIconSize(QSize(48, 48));
    setAutoDefault(false);
    setDefault(false);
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
