// SPDX-License-Identifier: GPL-3.0-or-later

// One rename by the program's own file operations, in a process of its own, for the tests that
// stop or break it halfway. Drive C is the folder given; prints the error number (0 for none).
//   qv-rename-child ROOT batch FOLDER OLD NEW [OLD NEW]...  a batch in C:\FOLDER
//   qv-rename-child ROOT single OLDPATH NEWPATH  FileSystem::rename of two drive-letter paths
#include "DriveTable.h"
#include "HostFileSystem.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5)
        return 2;
    const DriveTable drives({Drive{QLatin1Char('C'), arguments.at(1), QString(), true}});
    HostFileSystem files(drives);
    Result<> done;
    if (arguments.at(2) == QLatin1String("batch") && arguments.size() >= 6 && arguments.size() % 2 == 0) {
        const std::unique_ptr<RenameBatch> batch = files.beginBatch(QStringLiteral("C:\\") + arguments.at(3), {});
        for (qsizetype i = 4; done && i < arguments.size(); i += 2)
            done = batch->rename(arguments.at(i), arguments.at(i + 1));
        if (done)
            done = batch->finish();
    } else if (arguments.at(2) == QLatin1String("single")) {
        done = files.rename(arguments.at(3), arguments.at(4));
    } else {
        return 2;
    }
    std::printf("%d\n", done ? 0 : done.error().number);
    return 0;
}
