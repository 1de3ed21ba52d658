// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Form1.h"

#include <array>
#include <string_view>

// The six naming methods, numbered as their option buttons Option1 to Option6.
enum class Method { Prefix = 1, Increment, Upper, Lower, Proper, Replace };

// Everything the window knows of one method: the option button that picks it, what a click on
// that button does to the four boxes, its caption, and how the Rename command runs it.
struct NamingMethod {
    Method method;
    const char* option;           // object name of its option button
    QRadioButton* Form1::*button; // the button itself
    const char* caption;
    const char* toolTip;
    std::array<bool, 4> boxes{};           // Text1 .. Text4 enabled by a click on the option, the others disabled
    QLineEdit* Form1::*focus = nullptr;    // the box that then takes the focus; nullptr leaves the focus
    bool needsExtension = false;           // offered only while the filter gives a usable extension
    bool asksForPrefix = false;            // the Rename command first asks whether the typed prefix is wanted
    bool typedCount = false;               // Label4 reads "0" before the first rename instead of nothing
    Result<> (Form1::*rename)() = nullptr; // runs the method over the file list
};

// In the order the Rename command tests the options.
inline constexpr auto namingMethods = std::to_array<NamingMethod>({
    {.method = Method::Prefix,
     .option = "Option1",
     .button = &Form1::Option1,
     .caption = "&Prefix Filename Method",
     .toolTip = " Common prefix (eg : Song_File1.xxx , Song_File2.xxx) ",
     .boxes = {true, false, false, false},
     .focus = &Form1::Text1,
     .needsExtension = true,
     .typedCount = true,
     .rename = &Form1::RenamePrefix},
    {.method = Method::Increment,
     .option = "Option2",
     .button = &Form1::Option2,
     .caption = "&Incremental Method",
     .toolTip = " Same name with values  (eg : 001.xxx ,002.xxx) ",
     .boxes = {true, true, false, false},
     .focus = &Form1::Text2,
     .needsExtension = true,
     .asksForPrefix = true,
     .rename = &Form1::RenameIncrement},
    {.method = Method::Upper,
     .option = "Option3",
     .button = &Form1::Option3,
     .caption = "&Capitalize Naming",
     .toolTip = " Uppercase Letters  (eg : FILE1.XXX ,FILE2.XXX)  ",
     .typedCount = true,
     .rename = &Form1::RenameUpper},
    {.method = Method::Lower,
     .option = "Option4",
     .button = &Form1::Option4,
     .caption = "&Small Letter Naming",
     .toolTip = " Lowercase letters  (eg : file1.xxx ,file2.xxx)  ",
     .typedCount = true,
     .rename = &Form1::RenameLower},
    {.method = Method::Proper,
     .option = "Option5",
     .button = &Form1::Option5,
     .caption = "&Proper Case Naming",
     .toolTip = " Propercase Letters  (eg : File1.Xxx ,File2.Xxx)  ",
     .typedCount = true,
     .rename = &Form1::RenameProper},
    {.method = Method::Replace,
     .option = "Option6",
     .button = &Form1::Option6,
     .caption = "&Replace",
     .toolTip = " Replace a single character in the filename with given one ",
     .boxes = {false, false, true, true},
     .focus = &Form1::Text3,
     .needsExtension = true,
     .rename = &Form1::RenameReplace},
});

// namingMethod() finds a row by its method's number, so each row stands at that place.
static_assert([] {
    for (std::size_t i = 0; i < namingMethods.size(); ++i) {
        if (std::size_t(namingMethods[i].method) != i + 1)
            return false;
    }
    return true;
}());

constexpr const NamingMethod& namingMethod(Method method)
{
    return namingMethods[std::size_t(method) - 1];
}

// The method whose option button has this object name; nullptr for any other name.
constexpr const NamingMethod* namingMethodOf(std::string_view option)
{
    for (const NamingMethod& method : namingMethods) {
        if (method.option == option)
            return &method;
    }
    return nullptr;
}
