// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostPlatform.h"

// Members initialise in declaration order: settings before restored, drives before files.
HostPlatform::HostPlatform()
    : drives(DriveTable::fromHost())
    , restored(RememberedSettings::load(settings))
    , files(drives)
{
    files.readAhead(restored.folder);
}
