// SPDX-License-Identifier: GPL-3.0-or-later

#include "CountLabel.h"

#include "AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMoveEvent>
#include <QPainter>

#include <algorithm>

namespace {
// A screen reader speaks the count at most this often while a batch runs: it would fall behind a
// count that changes at every entry. The last count of a batch is always spoken.
constexpr qint64 announceMs = 1000;
constexpr qreal smallestPoints = 4;

QString countName(const QString& text)
{
    const QString count = text.trimmed();
    return count.isEmpty() ? QString() : QString::fromUtf8(AccessibleNames::renamedCount).arg(count);
}

// A label to screen readers, named by the count it shows.
class CountLabelAccessible : public QAccessibleWidget {
public:
    explicit CountLabelAccessible(CountLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return countName(static_cast<const CountLabel*>(widget())->text());
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* countLabelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("CountLabel") && object && object->isWidgetType())
        return new CountLabelAccessible(static_cast<CountLabel*>(object));
    return nullptr;
}
} // namespace

CountLabel::CountLabel(QWidget* parent)
    : QWidget(parent)
{
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(countLabelAccessible), true);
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
    if (resize)
        fit();
    update();
    announce(false);
}

void CountLabel::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced)
        announce(true);
}

void CountLabel::announce(bool last)
{
    if (!QAccessible::isActive())
        return;
    const QString name = countName(m_text);
    if (name == m_announcedName)
        return;
    if (!last && m_paced && m_announced.isValid() && !m_announced.hasExpired(announceMs))
        return;
    m_announcedName = name;
    m_announced.start();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void CountLabel::showNow()
{
    announce(true);
    repaint();
}

void CountLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_textFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
