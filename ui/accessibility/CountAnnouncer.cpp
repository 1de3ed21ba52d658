// SPDX-License-Identifier: GPL-3.0-or-later

#include "CountAnnouncer.h"

#include "AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {
// Stores the latest count text and reports it through Qt accessibility events. A paced change may
// go untold until a later change or a flush, as no timer fires here. The installed factory gives
// the widget an interface that reads its name back from the announcer.
constexpr qint64 announceMs = 1000;

class CountAccessible : public QAccessibleWidget {
public:
    CountAccessible(QWidget* count, const CountAnnouncer* announcer)
        : QAccessibleWidget(count, QAccessible::Notification)
        , m_announcer(announcer)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return m_announcer->name();
        return QAccessibleWidget::text(kind);
    }

private:
    const CountAnnouncer* m_announcer; // a child of the widget: it lives as long as the interface
};

// Asked first for the widget's own class: a widget that carries an announcer is a count.
QAccessibleInterface* countAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const auto* announcer = object->findChild<const CountAnnouncer*>(QString(), Qt::FindDirectChildrenOnly);
    return announcer ? new CountAccessible(static_cast<QWidget*>(object), announcer) : nullptr;
}
} // namespace

CountAnnouncer::CountAnnouncer(QWidget* count)
    : QObject(count)
    , m_count(count)
{
    // The static initialiser runs once, however many announcers are made; the comma supplies a
    // value, as installFactory returns void.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(countAccessible), true);
}

QString CountAnnouncer::name() const
{
    const QString count = m_text.trimmed();
    return count.isEmpty() ? QString() : QString::fromUtf8(AccessibleNames::renamedCount).arg(count);
}

void CountAnnouncer::changed(const QString& text, bool paced)
{
    m_text = text;
    // With paced changes at 0, 400 and 1100 ms, the first and last are told and the middle one is
    // only stored.
    if (!paced || !m_told.isValid() || m_told.hasExpired(announceMs))
        flush();
}

void CountAnnouncer::finished()
{
    flush();
    if (!QAccessible::isActive() || name().isEmpty())
        return;
    // Sent after the flush, so the name change goes out before the notification shows.
    QAccessibleEvent shown(m_count, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void CountAnnouncer::flush()
{
    // Leaving m_toldName untouched here lets a later flush tell the name once accessibility is
    // active.
    if (!QAccessible::isActive())
        return;
    const QString now = name();
    if (now == m_toldName)
        return;
    m_toldName = now;
    m_told.start();
    QAccessibleEvent renamed(m_count, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}
