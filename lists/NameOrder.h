// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <vector>

// The natural, case-insensitive order of a folder's names (NaturalOrder.h), as indexes into them.
std::vector<quint32> naturalOrder(const NameList& names);
