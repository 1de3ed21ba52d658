// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameExtensions.h"

#include "FileSystem.h"

#include <algorithm>

namespace {

// Gives each name of a list a small number that stands for its extension. extensionsOf() builds
// such an index for one range of names, with heldExtension() deciding what each name contributes,
// and joined() makes one index out of those of consecutive ranges. Both push the empty extension
// first, so that number 0 means none in each index.
constexpr qsizetype longestExtension = 15;

// The extension as the index holds it, or nothing when it holds none of that kind.
std::optional<QByteArray> heldExtension(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // "readme" and "readme." both end here, with the empty extension of kinds[0]; ".mp3" does not,
    // since a dot at 0 counts.
    if (dot < 0 || dot == name.size() - 1)
        return QByteArray();
    const QByteArrayView extension = name.sliced(dot + 1);
    if (extension.size() > longestExtension)
        return std::nullopt;
    QByteArray folded(extension.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        if (c < 0x20 || c > 0x7E)
            return std::nullopt; // beyond ASCII, folding may change it: left to the pattern
        folded[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return folded;
}

} // namespace

std::optional<unsigned char> NameExtensions::find(QByteArrayView extension) const
{
    const auto found = std::find(kinds.begin(), kinds.end(), extension);
    if (found == kinds.end())
        return std::nullopt;
    // The cast loses nothing: both builders stop at 255 kinds, so the highest position is 254.
    return static_cast<unsigned char>(found - kinds.begin());
}

// The result counts from the range's start: name i has its number at of[i - first].
NameExtensions extensionsOf(const NameList& names, qsizetype first, qsizetype last)
{
    NameExtensions extensions;
    extensions.kinds.push_back(QByteArray());
    extensions.of.reserve(std::size_t(last - first));
    // The last kind found first: a folder's names mostly share a few.
    std::size_t lastKind = 0;
    for (qsizetype i = first; i < last; ++i) {
        const std::optional<QByteArray> extension = heldExtension(names.bytes(i));
        unsigned char number = NameExtensions::other;
        if (extension) {
            if (extensions.kinds[lastKind] != *extension) {
                const auto found = std::find(extensions.kinds.begin(), extensions.kinds.end(), *extension);
                if (found != extensions.kinds.end()) {
                    lastKind = std::size_t(found - extensions.kinds.begin());
                } else if (extensions.kinds.size() < NameExtensions::other) {
                    // The size before the push is the new kind's number: a.mp3, b.mp3, c.jpg get
                    // 1, 1, 2.
                    lastKind = extensions.kinds.size();
                    extensions.kinds.push_back(*extension);
                } else {
                    lastKind = NameExtensions::none;
                    // The index is full, so the name keeps `other`; going on to the lines below
                    // would give it lastKind's number instead.
                    extensions.of.push_back(number);
                    continue;
                }
            }
            number = static_cast<unsigned char>(lastKind);
        }
        extensions.of.push_back(number);
    }
    return extensions;
}

NameExtensions joined(std::vector<NameExtensions> runs)
{
    if (runs.size() == 1)
        return std::move(runs.front());
    NameExtensions all;
    all.kinds.push_back(QByteArray());
    std::size_t size = 0;
    for (const NameExtensions& run : runs)
        size += run.of.size();
    all.of.reserve(size);
    for (const NameExtensions& run : runs) {
        // Each of the run's numbers as the joined index numbers it.
        unsigned char renumbered[256];
        // What the loop below leaves untouched stays `other`: the run's own 255, and kinds that no
        // longer fit.
        std::fill(std::begin(renumbered), std::end(renumbered), NameExtensions::other);
        for (std::size_t kind = 0; kind < run.kinds.size(); ++kind) {
            const auto found = std::find(all.kinds.begin(), all.kinds.end(), run.kinds[kind]);
            if (found != all.kinds.end()) {
                // With "mp3", "jpg" already joined as 1, 2, a run whose 1 is "jpg" has it turned
                // into 2.
                renumbered[kind] = static_cast<unsigned char>(found - all.kinds.begin());
            } else if (all.kinds.size() < NameExtensions::other) {
                renumbered[kind] = static_cast<unsigned char>(all.kinds.size());
                all.kinds.push_back(run.kinds[kind]);
            }
        }
        // Appending keeps the names' positions only if the runs come in the order of their names.
        for (const unsigned char number : run.of)
            all.of.push_back(renumbered[number]);
    }
    return all;
}
