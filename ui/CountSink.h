// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where a batch shows its running count, on the window's thread.
class CountSink {
public:
    virtual ~CountSink() = default;
    // At every frame while the batch runs: the latest count as it is to read.
    virtual void setText(const QString& text) = 0;
    // Once the last entry is done: the count reaches the screen now, before the list is read again.
    virtual void showNow() = 0;
};
