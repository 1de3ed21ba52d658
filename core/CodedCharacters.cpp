// SPDX-License-Identifier: GPL-3.0-or-later

#include "CodedCharacters.h"

#include <QChar>
#include <QString>

#include <unicode/uchar.h>

bool isAlwaysCoded(char32_t c)
{
    // In ASCII only the controls are (not the blank U+0020); most characters of names are ASCII.
    if (c < 0x80)
        return c < 0x20 || c == 0x7F;
    switch (u_charType(UChar32(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
        return true;
    default:
        return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

// Qt's properties, as Qt's composing (QString::normalized) sees the characters.
bool attaches(char32_t c)
{
    if (QChar::combiningClass(c) != 0)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return (c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF);
    }
}

bool mayBeCoded(char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false; // no character of a name
    if (c == U'<' || isAlwaysCoded(c) || attaches(c))
        return true;
    const QString alone = QString::fromUcs4(&c, 1);
    return alone.normalized(QString::NormalizationForm_C) != alone;
}
