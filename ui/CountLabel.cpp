#include "CountLabel.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr qint64 frameMs = 16;
}

CountLabel::CountLabel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_painted.start();
}

QSize CountLabel::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, m_text);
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
    setAccessibleName(text);
    if (resize)
        this->resize(sizeHint());
    if (!m_paced || m_painted.hasExpired(frameMs)) {
        m_pending = false;
        m_painted.restart();
        update();
    } else {
        m_pending = true;
    }
}

void CountLabel::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced && m_pending) {
        m_pending = false;
        update();
    }
}

void CountLabel::showNow()
{
    m_pending = false;
    m_painted.restart();
    repaint();
}

void CountLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
