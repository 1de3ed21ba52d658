// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCheckBox>
#include <QRadioButton>

// An option button or check box that acts on a click anywhere in the rectangle the layout gives
// it, not only on its indicator and caption: the layout's rectangle is the control, as on the
// desktop it was drawn for.
template<typename Button> class WholeAreaButton : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using OptionButton = WholeAreaButton<QRadioButton>;
using CheckBox = WholeAreaButton<QCheckBox>;
