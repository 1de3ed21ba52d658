// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class MainWindow;
class QImage;
class QLabel;

// The Preview window: one picture, stretched to its frame, beside the main window.
class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(MainWindow& main);

    void setPicture(const QImage& picture);
    // Shows the window as a modeless window without owner and makes it the active window.
    void showPreview();
    void hidePreview();
    // The size in device pixels that a picture is stretched to.
    static QSize pictureSize(qreal devicePixelRatio);
    // The outer height in twips, title bar and borders included.
    int outerHeightTwips() const;

    QLabel* Image1;

signals:
    // The window is going away; the main window forgets it now, not when it is deleted later.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindow& m_main;
};
