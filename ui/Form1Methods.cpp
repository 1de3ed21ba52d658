// SPDX-License-Identifier: GPL-3.0-or-later

// The method panel: the extension rule and the option buttons' boxes.
#include "Form1.h"

#include "ExtensionRule.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

void Form1::ChkExt()
{
    const QString filter = Combo1->currentText();
    const ExtensionDerivation derived = deriveExtension(filter);
    PatternLen = derived.patternLength;
    DotPos = derived.dotPosition;
    if (derived.extension) // without a "." the extension of the last usable filter stays
        ExtText = *derived.extension;

    const bool available = methodsAvailable(ExtText, filter);
    for (QWidget* control :
         {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2), static_cast<QWidget*>(Option6),
          static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4)})
        control->setEnabled(available);
}

namespace {
// Which of the four boxes each method enables, and which box takes the focus.
struct OptionBoxes {
    const char* option;
    std::array<bool, 4> enabled; // Text1 .. Text4
    int focus;                   // index into the boxes, -1 to leave the focus
};

constexpr std::array<OptionBoxes, 6> optionTable{{
    {"Option1", {true, false, false, false}, 0},
    {"Option2", {true, true, false, false}, 1},
    {"Option3", {false, false, false, false}, -1},
    {"Option4", {false, false, false, false}, -1},
    {"Option5", {false, false, false, false}, -1},
    {"Option6", {false, false, true, true}, 2},
}};
} // namespace

void Form1::OptionClick(const QRadioButton* option)
{
    const std::array<QLineEdit*, 4> boxes{Text1, Text2, Text3, Text4};
    for (const OptionBoxes& row : optionTable) {
        if (option->objectName() != QLatin1String(row.option))
            continue;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setEnabled(row.enabled[i]);
        if (row.focus >= 0)
            boxes[row.focus]->setFocus();
    }
}
