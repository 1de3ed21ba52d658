// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayoutTable.h"

#include "CountLabel.h"
#include "PictureButton.h"
#include "Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace LayoutTable {
// Applies layout tables to windows: frame() sets the window's own properties, place() applies each
// row to the widget bearing its name, and orderTabs() links those that take the focus. The widgets
// must therefore exist and be named, as make() does, before place() or orderTabs() looks for them.
// Positions and sizes go from twips through Twips before they reach a widget.
void frame(QWidget& window, const LayoutWindow& row, const QIcon& icon)
{
    window.setObjectName(QLatin1String(row.name));
    window.setWindowTitle(QLatin1String(row.caption));
    window.setWindowIcon(icon);
    window.setFixedSize(Twips::size(row.clientWidth, row.clientHeight));
}

namespace {
QWidget* widgetOf(QWidget& window, const LayoutControl& row)
{
    // The search is recursive, so a control nested in a group box is found from the window too.
    auto* widget = window.findChild<QWidget*>(QLatin1String(row.name));
    Q_ASSERT(widget);
    return widget;
}

void setText(QWidget* widget, const QString& text)
{
    // PictureButton is also a QAbstractButton, so it is tested first; otherwise its word would
    // become caption text.
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* count = qobject_cast<CountLabel*>(widget))
        count->setText(text);
    else if (auto* picture = qobject_cast<PictureButton*>(widget))
        picture->setWord(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(text);
}
} // namespace

void place(QWidget& window, std::span<const LayoutControl> rows)
{
    for (const LayoutControl& row : rows) {
        QWidget* widget = widgetOf(window, row);
        QRect geometry = Twips::rect(row.left, row.top, row.width, row.height);
        // Rows measure from inside the border but setGeometry() from the parent's outer corner: a
        // frame width of 2 moves the control 2 pixels right and down.
        if (const auto* frame = qobject_cast<const QFrame*>(widget->parentWidget()))
            geometry.translate(frame->frameWidth(), frame->frameWidth()); // inside a sunken border
        widget->setGeometry(geometry);
        if (row.font)
            widget->setFont(fontFor(*row.font));
        if (row.text)
            setText(widget, QString::fromUtf8(row.text));
        if (row.toolTip)
            widget->setToolTip(QString::fromUtf8(row.toolTip));
    }
}

void orderTabs(QWidget& window, std::span<const LayoutControl> rows)
{
    std::vector<std::pair<int, QWidget*>> stops;
    for (const LayoutControl& row : rows) {
        QWidget* widget = widgetOf(window, row);
        if (row.tabIndex != LayoutControl::noTab && widget->focusPolicy() != Qt::NoFocus)
            stops.emplace_back(row.tabIndex, widget);
    }
    // Rows with tab indexes 0, 2, 1 are linked as 0, 1, 2, whatever their order in the table.
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
}
} // namespace LayoutTable
