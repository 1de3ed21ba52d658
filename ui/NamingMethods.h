// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The six naming methods, numbered as their option buttons Option1 to Option6.
enum class Method { Prefix = 1, Increment, Upper, Lower, Proper, Replace };

// The method panel's four boxes, Text1 to Text4, by their place in NamingMethod::boxes.
namespace MethodBox {
inline constexpr int prefix = 0; // Text1
inline constexpr int start = 1;  // Text2
inline constexpr int from = 2;   // Text3
inline constexpr int to = 3;     // Text4
inline constexpr int none = -1;
} // namespace MethodBox

// What is known of one method apart from any window: the option button that picks it, what a
// click on that button does to the four boxes, its caption, and how the Rename command runs it.
// The window's own members for each row are in MethodBindings.h.
struct NamingMethod {
    Method method;
    const char* option; // object name of its option button
    const char* caption;
    const char* toolTip;
    std::array<bool, 4> boxes{}; // Text1 .. Text4 enabled by a click on the option, the others disabled
    int focus = MethodBox::none; // the box that then takes the focus; none leaves the focus
    bool needsExtension = false; // offered only while the filter gives a usable extension
    bool asksForPrefix = false;  // the Rename command first asks whether the typed prefix is wanted
    bool typedCount = false;     // Label4 reads "0" before the first rename instead of nothing
};

// In the order the Rename command tests the options.
inline constexpr auto namingMethods = std::to_array<NamingMethod>({
    {.method = Method::Prefix,
     .option = "Option1",
     .caption = "&Prefix Filename Method",
     .toolTip = " Common prefix (eg : Song_File1.xxx , Song_File2.xxx) ",
     .boxes = {true, false, false, false},
     .focus = MethodBox::prefix,
     .needsExtension = true,
     .typedCount = true},
    {.method = Method::Increment,
     .option = "Option2",
     .caption = "&Incremental Method",
     .toolTip = " Same name with values  (eg : 001.xxx ,002.xxx) ",
     .boxes = {true, true, false, false},
     .focus = MethodBox::start,
     .needsExtension = true,
     .asksForPrefix = true},
    {.method = Method::Upper,
     .option = "Option3",
     .caption = "&Capitalize Naming",
     .toolTip = " Uppercase Letters  (eg : FILE1.XXX ,FILE2.XXX)  ",
     .typedCount = true},
    {.method = Method::Lower,
     .option = "Option4",
     .caption = "&Small Letter Naming",
     .toolTip = " Lowercase letters  (eg : file1.xxx ,file2.xxx)  ",
     .typedCount = true},
    {.method = Method::Proper,
     .option = "Option5",
     .caption = "&Proper Case Naming",
     .toolTip = " Propercase Letters  (eg : File1.Xxx ,File2.Xxx)  ",
     .typedCount = true},
    {.method = Method::Replace,
     .option = "Option6",
     .caption = "&Replace",
     .toolTip = " Replace a single character in the filename with given one ",
     .boxes = {false, false, true, true},
     .focus = MethodBox::from,
     .needsExtension = true},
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
