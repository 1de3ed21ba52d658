// SPDX-License-Identifier: GPL-3.0-or-later

#include "Accessibility.h"

#include "AccessibleButton.h"
#include "AccessibleComboBox.h"
#include "AccessibleLineEdit.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>

namespace {

template<typename Widget, typename Interface> QAccessibleInterface* make(QWidget* widget)
{
    return new Interface(static_cast<Widget*>(widget));
}

// The interfaces the program gives Qt's widgets in place of Qt's own, by the class the factory is
// asked for: Qt asks for the widget's own class first, then for each class it derives from.
struct MadeFor {
    const char* className;
    QAccessibleInterface* (*make)(QWidget*);
};
constexpr auto madeFor = std::to_array<MadeFor>({
    {"QLineEdit", make<QLineEdit, AccessibleLineEdit>},
    {"QComboBox", make<QComboBox, AccessibleComboBox>},
    {"QPushButton", make<QAbstractButton, AccessibleButton>},
    {"QCheckBox", make<QAbstractButton, AccessibleButton>},
    {"QRadioButton", make<QAbstractButton, AccessibleButton>},
});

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
    // A plain frame inside a window is a panel: Qt's own would report it as a window ("frame").
    if (className == QLatin1String("QFrame") && !widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Pane);
    for (const MadeFor& row : madeFor) {
        if (className == QLatin1String(row.className))
            return row.make(widget);
    }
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
