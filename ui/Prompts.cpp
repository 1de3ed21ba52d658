// SPDX-License-Identifier: GPL-3.0-or-later

#include "Prompts.h"

#include "VisibleName.h"

#include <QStringList>

namespace Prompts {

namespace {
const QChar cr(13);
const QString rule(37, QLatin1Char('='));
} // namespace

QString confirmRename(int selectedCount)
{
    // The count in the form a number takes when it is joined to text: a leading blank for its sign.
    return QStringLiteral("Do you want to Rename these files") + cr + QStringLiteral("selected : ") + QLatin1Char(' ') +
           QString::number(selectedCount) + QStringLiteral(" Files");
}

QString addPrefix(const QString& trimmedPrefix)
{
    // The prefix is often a name copied from the list, shown as the list shows it.
    return QStringLiteral("Do you want to add prefix [") + visibleName(trimmedPrefix) +
           QStringLiteral("] to Selected files ");
}

QString batchError(const QString& description)
{
    const QStringList lines{
        QStringLiteral("Cannot Continue, The following may be the cause for error : "),
        rule,
        QStringLiteral("1. Badfilename or Extension (Special characters)"),
        QStringLiteral("2. Files on a CD (Read only files)"),
        QStringLiteral("3. Filename already exists (Try a different Prefix)"),
        QStringLiteral("4. File is beign used by other application (Close open files)"),
        QStringLiteral("5. Error : ") + description,
        rule,
    };
    return lines.join(cr);
}

QString settingsNotStored(const QStringList& keys, const QString& reason)
{
    QString named = keys.value(0);
    for (qsizetype i = 1; i < keys.size(); ++i)
        named += (i + 1 == keys.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + keys[i];
    return (keys.size() == 1 ? QStringLiteral("The setting ") : QStringLiteral("The settings ")) + named +
           QStringLiteral(" could not be stored: ") + reason;
}

} // namespace Prompts
