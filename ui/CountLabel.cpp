// SPDX-License-Identifier: GPL-3.0-or-later

#include "CountLabel.h"

#include "CountAnnouncer.h"

#include <QEvent>
#include <QMoveEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal smallestPoints = 4;
} // namespace

CountLabel::CountLabel(QWidget* parent)
    : QWidget(parent)
    , m_announcer(new CountAnnouncer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_textFont = font();
}

QSize CountLabel::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, m_text);
}

bool CountLabel::event(QEvent* event)
{
    // A move that is not the echo of fit()'s own (a widget not shown yet gets its moves late) gives
    // the label its place.
    if (event->type() == QEvent::Move && !m_fitting) {
        if (const int left = static_cast<QMoveEvent*>(event)->pos().x(); left != m_fittedLeft) {
            m_homeLeft = left;
            m_homeKnown = true;
        }
    }
    if (event->type() == QEvent::FontChange)
        m_textFont = font();
    return QWidget::event(event);
}

void CountLabel::fit()
{
    if (!m_homeKnown) {
        m_homeLeft = x();
        m_homeKnown = true;
    }
    QFont textFont = font();
    int width = QFontMetrics(textFont).size(Qt::TextSingleLine, m_text).width();
    int left = m_homeLeft;
    if (const QWidget* panel = parentWidget()) {
        const QRect room = panel->contentsRect();
        // Shrunk only when even the whole panel is too narrow for the natural size.
        while (width > room.width() && textFont.pointSizeF() > smallestPoints) {
            textFont.setPointSizeF(std::max(smallestPoints, textFont.pointSizeF() - 0.5));
            width = QFontMetrics(textFont).size(Qt::TextSingleLine, m_text).width();
        }
        if (left + width > room.left() + room.width())
            left = std::max(room.left(), room.left() + room.width() - width);
    }
    m_textFont = textFont;
    m_fitting = true;
    m_fittedLeft = left;
    setGeometry(left, y(), width, fontMetrics().height());
    m_fitting = false;
}

void CountLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Digits share one width, so a count keeps its size while its number of digits stays.
    const auto digits = [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
    };
    const bool resize = text.size() != m_text.size() || !digits(text) || !digits(m_text);
    m_text = text;
    m_announcer->changed(text, m_paced);
    if (resize)
        fit();
    update();
}

void CountLabel::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced)
        m_announcer->finished();
}

void CountLabel::showNow()
{
    m_announcer->flush();
    repaint();
}

void CountLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_textFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
