// SPDX-License-Identifier: GPL-3.0-or-later

// The method panel: the extension rule and the option buttons' boxes.
#include "Form1.h"

#include "ExtensionRule.h"
#include "MethodBindings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

// Runs within applyFilter, after the new pattern is set and before the folder is listed again.
void Form1::ChkExt()
{
    const QString filter = Combo1->currentText();
    const ExtensionDerivation derived = deriveExtension(filter);
    PatternLen = derived.patternLength;
    DotPos = derived.dotPosition;
    if (derived.extension) // without a "." the extension of the last usable filter stays
        ExtText = *derived.extension;

    // ExtText may still come from an earlier filter here, so the current filter text is passed
    // along with it.
    const bool available = methodsAvailable(ExtText, filter);
    for (const NamingMethod& method : namingMethods) {
        if (method.needsExtension)
            (this->*bindingOf(method.method).button)->setEnabled(available);
    }
    // These two follow the extension whichever option is selected; a later click sets them again
    // from its method's row.
    Text3->setEnabled(available);
    Text4->setEnabled(available);
}

void Form1::OptionClick(const QRadioButton* option)
{
    // The order is a rule: the row's flags and its focus value both index this array, so a focus
    // value of 2 means Text3.
    const auto boxes = std::to_array<QLineEdit*>({Text1, Text2, Text3, Text4});
    static_assert(std::tuple_size_v<decltype(boxes)> == std::tuple_size_v<decltype(NamingMethod::boxes)>,
                  "a method's row says for each box whether a click enables it");
    for (const NamingMethod& method : namingMethods) {
        if (this->*bindingOf(method.method).button != option)
            continue;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setEnabled(method.boxes[i]);
        // Focus comes after enabling because Qt gives none to a disabled box. The value none is no
        // index and must be skipped.
        if (method.focus != MethodBox::none)
            boxes[std::size_t(method.focus)]->setFocus();
    }
}
