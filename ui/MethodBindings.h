// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Form1.h"
#include "NamingMethods.h"

#include <array>
#include <cstddef>

// The main window's members for each naming method: the option button that picks it and the
// batch method the Rename command runs. One row for each row of namingMethods, in its order.
struct MethodBinding {
    Method method;
    QRadioButton* Form1::*button;
    Result<> (Form1::*rename)();
};

inline constexpr auto methodBindings = std::to_array<MethodBinding>({
    {Method::Prefix, &Form1::Option1, &Form1::RenamePrefix},
    {Method::Increment, &Form1::Option2, &Form1::RenameIncrement},
    {Method::Upper, &Form1::Option3, &Form1::RenameUpper},
    {Method::Lower, &Form1::Option4, &Form1::RenameLower},
    {Method::Proper, &Form1::Option5, &Form1::RenameProper},
    {Method::Replace, &Form1::Option6, &Form1::RenameReplace},
});

// A method without its binding, or bindings out of the rows' order, is a build error.
static_assert(methodBindings.size() == namingMethods.size(), "each naming method has its binding here");
static_assert([] {
    for (std::size_t i = 0; i < methodBindings.size(); ++i) {
        if (methodBindings[i].method != namingMethods[i].method)
            return false;
    }
    return true;
}());

constexpr const MethodBinding& bindingOf(Method method)
{
    return methodBindings[std::size_t(method) - 1];
}
