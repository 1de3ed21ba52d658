// SPDX-License-Identifier: GPL-3.0-or-later

// Draws every picture of the artwork at the pixel ratios given.
//   render-artwork OUTPUT_FOLDER [RATIO ...]          PNG files to look at (ratios 1 and 2 by default)
//   render-artwork --pack OUTPUT_FOLDER RATIO         the files of that ratio the build puts in the
//                                                     program's resources
#include "ArtworkDrawing.h"
#include "ArtworkPack.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

using Draw = std::function<QPixmap(qreal)>;

QPixmap word(const QString& text, qreal ratio)
{
    return ArtworkDrawing::wordPicture(text, ratio);
}

// Every picture the windows show, by the name the program looks it up by, in the order a start
// of the program drew them (after the icon): the outlines FreeType gives for the banner's large
// letters shift by a fraction of a pixel with the faces loaded before, so that only this order
// gives the very pixels the program drew. The words are the picture buttons' own.
const std::vector<std::pair<QString, Draw>>& pictures()
{
    static const std::vector<std::pair<QString, Draw>> table{
        {QStringLiteral("banner"), ArtworkDrawing::banner},
        {QStringLiteral("chip"), ArtworkDrawing::chip},
        {QStringLiteral("lamp-red"), ArtworkDrawing::redLamp},
        {QStringLiteral("lamp-green"), ArtworkDrawing::greenLamp},
        {QStringLiteral("word-Rename"), [](qreal r) { return word(QStringLiteral("Rename"), r); }},
        {QStringLiteral("word-Exit"), [](qreal r) { return word(QStringLiteral("Exit"), r); }},
        {QStringLiteral("word-Apply"), [](qreal r) { return word(QStringLiteral("Apply"), r); }},
        {QStringLiteral("word-Cancel"), [](qreal r) { return word(QStringLiteral("Cancel"), r); }},
    };
    return table;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool savePng(const QPixmap& pixmap, const QString& path)
{
    if (!pixmap.save(path, "PNG")) {
        err() << "cannot write " << path << Qt::endl;
        return false;
    }
    QTextStream(stdout) << path << ' ' << pixmap.width() << 'x' << pixmap.height() << Qt::endl;
    return true;
}

bool savePack(const std::vector<ArtworkPack::Picture>& pack, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ArtworkPack::write(pack)) < 0 ||
        !file.flush()) {
        err() << "cannot write " << path << Qt::endl;
        return false;
    }
    return true;
}

std::vector<ArtworkPack::Picture> icons(std::span<const int> sizes)
{
    std::vector<ArtworkPack::Picture> pack;
    for (const int size : sizes)
        pack.push_back({QString::number(size), ArtworkDrawing::programIcon(size).toImage()});
    return pack;
}

std::optional<std::vector<qreal>> ratiosOf(const QStringList& args)
{
    std::vector<qreal> ratios;
    for (const QString& arg : args) {
        bool ok = false;
        const qreal ratio = arg.toDouble(&ok);
        if (!ok || ratio <= 0) {
            err() << "not a pixel ratio: " << arg << Qt::endl;
            return std::nullopt;
        }
        ratios.push_back(ratio);
    }
    return ratios;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool pack = argc > 1 && qstrcmp(argv[1], "--pack") == 0;
    if (pack) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a build step: it must not need, or open, a display
        // A screen of that ratio, as the program's: Qt hints text only at 1.
        if (argc > 3)
            qputenv("QT_SCALE_FACTOR", argv[3]);
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(pack ? 2 : 1);
    if (args.isEmpty() || (pack && args.size() < 2)) {
        err() << "usage: render-artwork [--pack] OUTPUT_FOLDER [RATIO ...]" << Qt::endl;
        return 2;
    }
    const QDir folder(args.takeFirst());
    if (!folder.mkpath(QStringLiteral("."))) {
        err() << "cannot make " << folder.path() << Qt::endl;
        return 1;
    }
    std::optional<std::vector<qreal>> ratios = ratiosOf(args);
    if (!ratios)
        return 2;
    if (ratios->empty())
        ratios = std::vector<qreal>{1, 2};

    // The icon first, as a start drew it, then each ratio's pictures; one ratio per run gives each
    // the pixels of a start at that ratio.
    bool ok = true;
    const std::span sizes(ArtworkDrawing::programIconSizes);
    const std::vector<ArtworkPack::Picture> icon = icons(sizes);
    if (pack && ratios->size() != 1) {
        err() << "--pack draws one ratio a run" << Qt::endl;
        return 2;
    }
    if (pack) {
        const qreal ratio = ratios->front();
        std::vector<ArtworkPack::Picture> drawn;
        for (const auto& [name, draw] : pictures())
            drawn.push_back({name, draw(ratio).toImage()});
        ok &= savePack(drawn, folder.filePath(ArtworkPack::picturesFile(ratio)));
        const auto first = icon.begin() + std::ptrdiff_t(ArtworkPack::firstIconSizes);
        ok &= savePack({icon.begin(), first}, folder.filePath(ArtworkPack::firstIconsFile(ratio)));
        ok &= savePack({first, icon.end()}, folder.filePath(ArtworkPack::moreIconsFile(ratio)));
        return ok ? 0 : 1;
    }
    for (const ArtworkPack::Picture& size : icon)
        ok &= savePng(QPixmap::fromImage(size.image), folder.filePath(QStringLiteral("icon-%1.png").arg(size.name)));
    for (const qreal ratio : *ratios) {
        for (const auto& [name, draw] : pictures())
            ok &= savePng(draw(ratio), folder.filePath(QStringLiteral("%1@%2x.png").arg(name).arg(ratio)));
    }
    return ok ? 0 : 1;
}
