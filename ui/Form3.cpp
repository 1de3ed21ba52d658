// SPDX-License-Identifier: GPL-3.0-or-later

#include "Form3.h"

#include "Form3Layout.h"
#include "LayoutTable.h"
#include "MainWindow.h"
#include "Twips.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>

Form3::Form3(MainWindow& main)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
    , m_main(main)
{
    LayoutTable::frame(*this, Form3Layout::window, main.programIcon());
    WindowPlacement::refuseFullScreen(this);

    Image1 = LayoutTable::make<QLabel>(this, "Image1");
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image1->setLineWidth(1);
    Image1->setScaledContents(true); // fills the rectangle, proportions not kept
    LayoutTable::place(*this, Form3Layout::controls);

    // Placed once, at creation: 5 twips right of the main window, top edges aligned.
    const QRect mainOuter = main.outerTwips();
    WindowPlacement::moveOuterTo(this, mainOuter.left() + mainOuter.width() + 5, mainOuter.top());
}

void Form3::setPicture(const QImage& picture)
{
    Image1->setPixmap(QPixmap::fromImage(picture));
}

QSize Form3::pictureSize(qreal devicePixelRatio)
{
    return (QSizeF(Twips::size(Form3Layout::image.width, Form3Layout::image.height)) * devicePixelRatio).toSize();
}

void Form3::showPreview()
{
    // The window manager may have given the window a minimise box; showing brings it back.
    WindowPlacement::unminimise(this);
    show();
    raise();
    activateWindow();
}

void Form3::hidePreview()
{
    hide();
}

int Form3::outerHeightTwips() const
{
    return WindowPlacement::outerTwips(this, m_main.frameMargins()).height();
}

void Form3::closeEvent(QCloseEvent* event)
{
    // The close box: untick "Preview Images", which hides this window, then destroy it. When the
    // program ends, the window goes with it and this step does not run.
    event->accept();
    if (m_main.isEnding())
        return;
    m_main.previewClosed();
    emit closing();
    deleteLater();
}
