// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Puts the calling thread in a mount namespace of its own, where nothing it mounts reaches the
// host's mount table. Needs root. Empty when done, else why not, for the test to skip with.
//
// Where / is a mount point, every mount is made private at once. Inside a chroot it is not, and
// cannot be made private from within; then the namespace is private only when the file system the
// chroot lies on is not shared with the host's namespace, where every mount below it would be
// copied. One bind of `folder` (one the test mounts on) onto itself tells: the bind of a shared
// mount is shared. It is undone at once, which undoes any copy of it too.
QString enterPrivateMountNamespace(const QString& folder);
