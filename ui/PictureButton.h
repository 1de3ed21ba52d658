// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

// A push button that shows one word as a picture and no caption text. Enter or Return presses it
// while it has the focus, as Space does; it is no default button, so Enter elsewhere in its window
// presses nothing.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QString& word, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
