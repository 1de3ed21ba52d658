// SPDX-License-Identifier: GPL-3.0-or-later

#include "TransitRecovery.h"

#include "EntryName.h"
#include "HostNames.h"
#include "RenameEngine.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// A file under a transit name is a rename of this program that was cut off between its two steps
// (a kill, a crash, a pulled stick). It goes on to the name it carries, the way every rename goes,
// unless another entry holds that name in some letter case; then it stays as it is, still listed
// by the filter that listed it before. Names of no other form are never touched.
void finishTransits(const DriveTable& drives, const DrivePath& folder, const QByteArray& hostFolder, NameList& files,
                    const NameList& folders, const NameList& others)
{
    struct Transit {
        QString name, carried;
        QByteArray nameBytes, carriedBytes;
    };
    std::vector<Transit> transits;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::optional<QString> carried = transitTarget(files.at(i));
        if (!carried || !isPlainEntryName(*carried))
            continue;
        Transit transit{files[i], *carried, {}, {}};
        if (encodeCarried(transit.name, transit.nameBytes) && encodeCarried(transit.carried, transit.carriedBytes))
            transits.push_back(std::move(transit));
    }
    if (transits.empty())
        return;
    std::vector<std::pair<QString, QString>> finished; // transit name and the name it carries
    {
        RenameEngine engine(drives, folder, hostFolder, {&files, &folders, &others});
        for (const Transit& transit : transits) {
            if (engine.rename(engine.entry(transit.name, transit.nameBytes),
                              engine.entry(transit.carried, transit.carriedBytes)))
                finished.emplace_back(transit.name, transit.carried);
        }
    }
    if (finished.empty())
        return;
    NameList names;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QStringView name = files.at(i);
        const auto done =
            std::find_if(finished.begin(), finished.end(), [&](const auto& f) { return f.first == name; });
        names.append(done == finished.end() ? name : QStringView(done->second));
    }
    files = std::move(names);
}
