// SPDX-License-Identifier: GPL-3.0-or-later

#include "GroupBoxFrame.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

const QString fusionFrame = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
// Fusion's gap above the frame of a group box with no title, and the picture's corners.
constexpr int untitledTopMargin = 3;
constexpr QMargins frameCorners(6, 6, 6, 6);

bool isUntitled(const QWidget* widget)
{
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    return box && box->title().isEmpty() && !box->isCheckable();
}

// Fusion, with the frame of an untitled group box drawn from the picture read beforehand.
class FrameStyle final : public QProxyStyle {
public:
    FrameStyle(QStyle* fusion, QPixmap frame)
        : QProxyStyle(fusion)
        , m_frame(std::move(frame))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameGroupBox && isUntitled(widget))
            qDrawBorderPixmap(painter, option->rect.adjusted(0, untitledTopMargin, 0, 0), frameCorners, m_frame);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    QPixmap m_frame;
};

// One for every box, made with the first; null where the application's style is not Fusion or
// the picture is not there.
QStyle* frameStyle()
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return nullptr;
    static QPointer<QStyle> style;
    if (style)
        return style;
    QImageReader reader(fusionFrame, "png");
    reader.setAutoDetectImageFormat(false); // read as the PNG it is, no plugin asked
    const QImage frame = reader.read();
    if (frame.isNull())
        return nullptr;
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return nullptr;
    style = new FrameStyle(fusion, QPixmap::fromImage(frame));
    style->setParent(qApp); // goes with the application, as its own style does
    return style;
}

} // namespace

namespace GroupBoxFrame {

void install(QGroupBox* box)
{
    if (QStyle* style = frameStyle(); style && isUntitled(box))
        box->setStyle(style);
}

} // namespace GroupBoxFrame
