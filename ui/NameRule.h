// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

// How a naming method makes an entry's new name in a batch, `renamed` being how many entries the
// batch has renamed before it. It runs on the batch's thread, so it reads no widget: it holds the
// texts of the window's boxes as they were when the batch began, which the window keeps as they
// are while the batch runs.
using NameRule = std::function<QString(const QString& entry, int renamed)>;
