// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

// A push button that shows one word as a picture and no caption text. Enter or Return presses it
// while it has the focus, as Space does; it is no default button, so Enter elsewhere in its window
// presses nothing, and Esc presses it never.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent);

    // The word the picture shows, which is also the button's accessible name.
    void setWord(const QString& word);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
