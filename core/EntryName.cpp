// SPDX-License-Identifier: GPL-3.0-or-later

#include "EntryName.h"

#include "Text.h"

bool hasRefusedCharacter(QStringView name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 0x01 && u <= 0x1f) || u == u'*' || u == u'?' || u == u'"' || u == u'<' || u == u'>' || u == u'|' ||
            u == u':')
            return true;
    }
    return false;
}

bool differsInCaseOnly(const QString& a, const QString& b)
{
    return a != b && a.size() > 0 && caseFolded(a) == caseFolded(b);
}
