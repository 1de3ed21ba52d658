// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

// How a naming method makes an entry's new name in a batch, `renamed` being how many entries the
// batch has renamed before it. A rule reads the window's boxes each time it is asked, so that a
// change takes effect from the next entry.
using NameRule = std::function<QString(const QString& entry, int renamed)>;
