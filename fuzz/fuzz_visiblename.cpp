// SPDX-License-Identifier: GPL-3.0-or-later

// How names are shown, against the properties the lists and the Rename File dialog rely on: the
// shown form reads back to the very name, two names never look the same, and nothing invisible
// is left in what is shown.

#include "FuzzInput.h"

#include "VisibleName.h"

namespace {
void checkShown(const QString& name)
{
    const QString visible = visibleName(name);
    QV_FUZZ_CHECK(nameFromVisible(visible) == name, "name %s shown %s", shown(name).constData(),
                  shown(visible).constData());
    for (const QChar c : visible)
        QV_FUZZ_CHECK(c.category() != QChar::Other_Format, "name %s shown %s", shown(name).constData(),
                      shown(visible).constData());
    bool plain = true;
    for (const QChar c : name)
        plain = plain && c.unicode() < 0x00AD && c != u'<';
    if (plain)
        QV_FUZZ_CHECK(visible == name, "name %s shown %s", shown(name).constData(), shown(visible).constData());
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
    return 0;
}
