// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the program icon into an icon theme folder, one PNG for each size asked for:
//   render-icon THEME_FOLDER ICON_NAME SIZE...
// gives THEME_FOLDER/<size>x<size>/apps/ICON_NAME.png. A size that the artwork does not draw
// itself is refused: the desktop would get a scaled, blurred copy of another size.
#include "Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // A build step: it must not need, or open, a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        err << "usage: render-icon THEME_FOLDER ICON_NAME SIZE...\n";
        return 2;
    }
    const QDir theme(args.takeFirst());
    const QString name = args.takeFirst();

    const QIcon icon = Artwork::programIcon();
    const QList<QSize> drawn = icon.availableSizes();
    for (const QString& arg : args) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        const QSize wanted(size, size);
        if (!ok || size <= 0) {
            err << "not a size: " << arg << '\n';
            return 2;
        }
        if (!drawn.contains(wanted)) {
            err << "the program icon has no " << size << " px drawing\n";
            return 1;
        }
        const QPixmap pixmap = icon.pixmap(wanted, 1.0);
        if (pixmap.size() != wanted) {
            err << "the " << size << " px icon came out " << pixmap.width() << 'x' << pixmap.height() << '\n';
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!theme.mkpath(folder) || !pixmap.save(path, "PNG")) {
            err << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
