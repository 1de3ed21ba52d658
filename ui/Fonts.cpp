// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fonts.h"

#include <QStringList>

namespace {
// Narrow stand-ins first: the labels are laid out for the narrow Windows faces.
const QStringList sansFamilies{QStringLiteral("MS Sans Serif"),          QStringLiteral("Microsoft Sans Serif"),
                               QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                               QStringLiteral("Liberation Sans"),        QStringLiteral("Sans Serif")};
// Order matters: Qt takes the first family that is installed, so the narrow faces must stay ahead
// of the wider ones.
const QStringList tahomaFamilies{QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"),
                                 QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Sans Serif")};
const QStringList courierFamilies{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                  QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")};

// Sizes are fractional points, hence setPointSizeF: at 96 dots per inch 8.25 points is 8.25 * 96 /
// 72 = 11 pixels, and 9.75 is 13.
QFont makeFont(const QStringList& families, qreal points, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
} // namespace

QFont fontFor(FontRole role)
{
    // With no default case, a compiler can warn when a new role is left out here.
    switch (role) {
    case FontRole::Default:
        return makeFont(sansFamilies, 8.25, false);
    case FontRole::DefaultBold:
        return makeFont(sansFamilies, 9.75, true);
    case FontRole::Tahoma:
        return makeFont(tahomaFamilies, 8.25, false);
    case FontRole::TahomaBold:
        return makeFont(tahomaFamilies, 8.25, true);
    case FontRole::CourierNew:
        return makeFont(courierFamilies, 9.75, false);
    }
    // Reached only by a value outside the listed roles, which gets the application's default font.
    return QFont();
}
