// SPDX-License-Identifier: GPL-3.0-or-later

#include "Lamp.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

namespace {
// Keeps what a screen reader is told about a lamp in step with whether another lamp covers it.
// LampAccessible marks the lamp invisible while its cover is visible, and the event filter
// announces the change when the cover shows or hides. Constructing the first Lamp installs the
// factory that supplies LampAccessible.
class LampAccessible : public QAccessibleWidget {
public:
    explicit LampAccessible(Lamp* lamp)
        : QAccessibleWidget(lamp, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<const Lamp*>(widget())->isCovered())
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface* lampAccessible(const QString& className, QObject* object)
{
    // A null result leaves other class names to Qt's remaining factories.
    if (className == QLatin1String("Lamp") && object && object->isWidgetType())
        return new LampAccessible(static_cast<Lamp*>(object));
    return nullptr;
}
} // namespace

Lamp::Lamp(const QPixmap& picture, const QString& meaning, QWidget* parent)
    : QLabel(parent)
{
    // A static's initialiser runs once, so many lamps still install one factory.
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(lampAccessible), true);
    setPixmap(picture);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(meaning);
}

void Lamp::setCover(QWidget* cover)
{
    if (m_cover)
        m_cover->removeEventFilter(this);
    m_cover = cover;
    if (cover)
        cover->installEventFilter(this);
}

bool Lamp::eventFilter(QObject* watched, QEvent* event)
{
    // The lamp in front hiding shows this one, as a widget's own show would: AT-SPI hears
    // "showing" change, which a bare change of the invisible state does not reach.
    if (watched == m_cover && (event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        QAccessible::isActive()) {
        // The event is the reverse of the cover's: its Hide announces this lamp as shown.
        QAccessibleEvent shown(this, event->type() == QEvent::Hide ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&shown);
    }
    return QLabel::eventFilter(watched, event);
}
