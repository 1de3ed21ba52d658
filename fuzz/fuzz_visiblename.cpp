// SPDX-License-Identifier: GPL-3.0-or-later

// How names are shown, against the properties the lists and the Rename File dialog rely on: the
// shown form reads back to the very name, two names never look the same, nothing invisible is
// left in what is shown, and reading back never makes a printable ASCII character out of a code.

#include "FuzzInput.h"

#include "CodedCharacters.h"
#include "VisibleName.h"

#include <array>

namespace {
void checkShown(const QString& name)
{
    const QString visible = visibleName(name);
    QV_FUZZ_CHECK(nameFromVisible(visible) == name, "name %s shown %s", shown(name).constData(),
                  shown(visible).constData());
    for (const char32_t c : visible.toUcs4())
        QV_FUZZ_CHECK(!isAlwaysCoded(c), "name %s shown %s", shown(name).constData(), shown(visible).constData());
    bool plain = true;
    for (const QChar c : name)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'<';
    if (plain)
        QV_FUZZ_CHECK(visible == name, "name %s shown %s", shown(name).constData(), shown(visible).constData());
}

// Typed text read back holds no more of any printable ASCII character but "<" than it did: a code
// never yields a letter, a dot, a blank or a separator.
void checkReadBack(const QString& typed)
{
    std::array<int, 0x7F> before{}, after{};
    const QString name = nameFromVisible(typed);
    for (const QChar c : typed)
        before[c.unicode() < 0x7F ? c.unicode() : 0] += 1;
    for (const QChar c : name)
        after[c.unicode() < 0x7F ? c.unicode() : 0] += 1;
    for (char16_t c = u' '; c < 0x7F; ++c)
        QV_FUZZ_CHECK(c == u'<' || after[c] <= before[c], "typed %s read back %s", shown(typed).constData(),
                      shown(name).constData());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size);
    const QString first = input.field(0);
    const QString second = input.field(1);
    checkShown(first);
    checkShown(second);
    QV_FUZZ_CHECK((visibleName(first) == visibleName(second)) == (first == second), "names %s and %s",
                  shown(first).constData(), shown(second).constData());
    // Whatever a user leaves in the name box reads back as a name that is shown and read back alike.
    checkShown(nameFromVisible(first));
    checkReadBack(first);
    return 0;
}
