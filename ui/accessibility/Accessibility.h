// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AccessibleNames.h"

#include <span>

class QWidget;

namespace Accessibility {

// Gives the program's windows their roles, its frames the role of a panel, and its text boxes,
// combo boxes and buttons interfaces of the program's own (see AccessibleLineEdit,
// AccessibleComboBox, AccessibleButton). Qt keeps the interface it made for a widget as long as
// the widget lives: this is to run before the first window is made.
void install();

// Ties each row's control to its label and gives it its name.
void nameControls(QWidget& window, std::span<const AccessibleName> rows);

// A label's text as a name: without the colon (and the blanks around it) that ends it.
QString withoutColon(const QString& labelText);

} // namespace Accessibility
