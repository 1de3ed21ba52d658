// SPDX-License-Identifier: GPL-3.0-or-later

#include "TransitRecovery.h"

#include "EntryName.h"
#include "HostNames.h"
#include "RenameEngine.h"

#include <QSet>

#include <optional>
#include <utility>
#include <vector>

namespace {
NameList without(const NameList& names, const QSet<QString>& gone, const std::vector<QString>& added)
{
    NameList kept;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!gone.contains(names[i]))
            kept.appendBytes(names.bytes(i));
    }
    for (const QString& name : added)
        kept.append(QStringView(name));
    return kept;
}
} // namespace

// A name of the program's own form is a rename of this program that was cut off (a kill, a
// crash, a pulled stick) or left where the volume's answers could not be trusted. Its file goes
// on to the name it carries, the way every rename goes, unless another entry holds that name in
// some letter case; then it stays as it is, still listed by the filter that listed it before. A
// claim left under the carried name is cleared, a second name of the same file ends the rename,
// and an empty transit folder goes. Names of no other form are never touched, nor links.
bool finishTransits(const DriveTable& drives, const DrivePath& folder, const QByteArray& hostFolder, NameList& files,
                    NameList& folders, const NameList& others)
{
    struct Transit {
        QString name, carried;
        QByteArray nameBytes, carriedBytes;
    };
    std::vector<Transit> transits;
    std::vector<std::pair<QString, QByteArray>> transitFolders;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::optional<QString> carried = transitTarget(files[i]);
        if (!carried || !isPlainEntryName(*carried))
            continue;
        Transit transit{files[i], *carried, {}, {}};
        if (encodeCarried(transit.name, transit.nameBytes) && encodeCarried(transit.carried, transit.carriedBytes))
            transits.push_back(std::move(transit));
    }
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QByteArray bytes;
        if (isTransitFolderName(folders[i]) && encodeCarried(folders[i], bytes))
            transitFolders.emplace_back(folders[i], bytes);
    }
    if (transits.empty() && transitFolders.empty())
        return false;

    QSet<QString> listed;
    for (qsizetype i = 0; i < files.size(); ++i)
        listed.insert(files[i]);
    QSet<QString> goneFiles, goneFolders;
    std::vector<QString> added;
    const auto finished = [&](const QString& carried) {
        if (!listed.contains(carried)) {
            listed.insert(carried);
            added.push_back(carried);
        }
    };
    {
        RenameEngine engine(drives, folder, hostFolder, {&files, &folders, &others});
        for (const Transit& transit : transits) {
            const bool targetListed = listed.contains(transit.carried);
            if (engine.finishTransit(transit.nameBytes, engine.entry(transit.carried, transit.carriedBytes),
                                     targetListed)) {
                goneFiles.insert(transit.name);
                finished(transit.carried);
            }
        }
        for (const auto& [name, bytes] : transitFolders) {
            const Result<QString> done = engine.finishTransitFolder(
                name, bytes, [&](const QString& carried) { return listed.contains(carried); });
            if (!done)
                continue;
            if (!done->isEmpty())
                finished(*done);
            goneFolders.insert(name);
        }
    }
    const bool filesChanged = !goneFiles.isEmpty() || !added.empty();
    if (filesChanged)
        files = without(files, goneFiles, added);
    if (!goneFolders.isEmpty())
        folders = without(folders, goneFolders, {});
    return filesChanged || !goneFolders.isEmpty();
}
