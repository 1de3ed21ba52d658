// SPDX-License-Identifier: GPL-3.0-or-later

#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// A combo box as Qt presents it (the drop-down list, then the edit field of an editable one, and
// the action that opens the list), but named by its accessible name where it has one. Qt's own
// combo box says its current value as its name on Linux, so a list without a label of its own
// would be announced by whatever it holds.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    int childCount() const override { return combo()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QLineEdit* edit = combo()->lineEdit();
        if (edit && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
            return child(1);
        return nullptr;
    }

    // The edit field holds the focus of an editable combo box, which is its focus proxy.
    QAccessibleInterface* focusChild() const override { return combo()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const QString value = combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        if (kind == QAccessible::Name)
            return combo()->accessibleName().isEmpty() ? value : combo()->accessibleName();
        if (kind == QAccessible::Value)
            return value;
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    QString localizedActionDescription(const QString& action) const override
    {
        if (action == showMenuAction() || action == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return QString();
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const auto window =
        std::find_if(AccessibleNames::windows.begin(), AccessibleNames::windows.end(),
                     [&](const AccessibleWindow& row) { return className == QLatin1String(row.className); });
    if (window != AccessibleNames::windows.end() && widget->isWindow())
        return new QAccessibleWidget(widget, window->role);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return new NamedComboBox(combo);
    return nullptr;
}

} // namespace

namespace Accessibility {

QString withoutColon(const QString& labelText)
{
    QString name = labelText.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void install()
{
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(accessibleFor), true);
}

void nameControls(QWidget& window, std::span<const AccessibleName> rows)
{
    install();
    for (const AccessibleName& row : rows) {
        auto* control = window.findChild<QWidget*>(QLatin1String(row.control));
        Q_ASSERT(control);
        auto* label = row.label ? window.findChild<QLabel*>(QLatin1String(row.label)) : nullptr;
        Q_ASSERT(!row.label || label);
        if (label)
            label->setBuddy(control);
        const QString name = row.name ? QString::fromUtf8(row.name) : withoutColon(label->text());
        control->setAccessibleName(name);
        // An editable combo box's edit field is a control of its own to a screen reader.
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
}

} // namespace Accessibility
