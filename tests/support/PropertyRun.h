// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The batch property test (tst_batchproperty's batchNeverOverwritesOrLoses) run again in a process
// of its own, its drives made inside `driveRoot` (a mounted test volume), for `rounds` rounds
// unless QV_PROPERTY_ROUNDS says otherwise.
struct PropertyRun {
    bool passed = false;
    QString said; // the rounds' summary when it passed, else all it wrote

    static PropertyRun of(const QString& program, const QString& driveRoot, int rounds);
};
