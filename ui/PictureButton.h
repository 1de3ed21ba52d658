// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

// A push button that shows one word as a picture and no caption text. Enter or Return presses it
// while it has the focus, as Space does; it is no default button, so Enter elsewhere in its window
// presses nothing, and Esc presses it never.
//
// The word is dark red, drawn for a light button face. On a face too dark for it (a dark theme)
// the button takes a lighter face, the palette's own made lighter just enough that the word keeps
// a contrast of at least 4.5:1 (WCAG), pressed too; on a light face it keeps the palette's.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent);

    // The word the picture shows, which is also the button's accessible name.
    void setWord(const QString& word);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitFace();
    bool m_fitting = false;
};
