// SPDX-License-Identifier: GPL-3.0-or-later

// Writes every picture of the artwork as PNG files into a folder, at the pixel ratios given,
// so that they can be looked at without starting the program:
//   render-artwork OUTPUT_FOLDER [RATIO ...]     (ratios default to 1 and 2)
#include "Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>
#include <utility>
#include <vector>

namespace {

bool save(const QPixmap& pixmap, const QString& path)
{
    QTextStream out(stdout);
    if (!pixmap.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    out << path << ' ' << pixmap.width() << 'x' << pixmap.height() << '\n';
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: render-artwork OUTPUT_FOLDER [RATIO ...]\n";
        return 2;
    }
    const QDir folder(args.takeFirst());
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot make " << folder.path() << '\n';
        return 1;
    }
    std::vector<qreal> ratios;
    for (const QString& arg : args) {
        bool ok = false;
        const qreal ratio = arg.toDouble(&ok);
        if (!ok || ratio <= 0) {
            QTextStream(stderr) << "not a pixel ratio: " << arg << '\n';
            return 2;
        }
        ratios.push_back(ratio);
    }
    if (ratios.empty())
        ratios = {1, 2};

    using Picture = std::function<QPixmap(qreal)>;
    const std::vector<std::pair<QString, Picture>> pictures{
        {QStringLiteral("banner"), Artwork::banner},
        {QStringLiteral("chip"), Artwork::chip},
        {QStringLiteral("lamp-green"), Artwork::greenLamp},
        {QStringLiteral("lamp-red"), Artwork::redLamp},
        {QStringLiteral("word-rename"), [](qreal r) { return Artwork::wordPicture(QStringLiteral("Rename"), r); }},
        {QStringLiteral("word-exit"), [](qreal r) { return Artwork::wordPicture(QStringLiteral("Exit"), r); }},
        {QStringLiteral("word-apply"), [](qreal r) { return Artwork::wordPicture(QStringLiteral("Apply"), r); }},
        {QStringLiteral("word-cancel"), [](qreal r) { return Artwork::wordPicture(QStringLiteral("Cancel"), r); }},
    };

    bool ok = true;
    for (const auto& [name, draw] : pictures) {
        for (const qreal ratio : ratios)
            ok &= save(draw(ratio), folder.filePath(QStringLiteral("%1@%2x.png").arg(name).arg(ratio)));
    }
    const QIcon icon = Artwork::programIcon();
    for (const QSize& size : icon.availableSizes())
        ok &= save(icon.pixmap(size, 1.0), folder.filePath(QStringLiteral("icon-%1.png").arg(size.width())));
    return ok ? 0 : 1;
}
